// What a screen reader sees of the controls, beyond Qt's own accessible
// interfaces: a plain top-level widget of the program's own is a window
// (not a filler; Qt's own, such as a menu, Qt serves); a panel's client area
// is a nameless filler; a combo box is named by its caption and gives its
// text as its value and as its text (Qt names it by its value on Linux),
// and its text field carries its name and description; the one-line fields give a text
// interface that answers every query (Qt 6.4's spins at the end of the text
// for word and sentence boundaries) and one attribute run (Qt 6.4's empty
// runs make a screen reader drop the last character), say "empty" when they
// are, and tell nothing of their own while their focus comes or goes (the
// selection Qt's line edit makes and drops then would be read out of turn);
// a multi-line text box gives its characters and lines where they are on
// the screen (Qt 6.4's puts every paragraph at the top); and a change of a
// result field is announced, because a screen reader reports text changes
// only of the focused control.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;

namespace korvane {

// Installed with the application object; idempotent.
void InstallAccessibleInterfaces();

// Makes a field read to a screen reader as a result: read-only text whose
// changes are news. Call it when the field is made, before a screen reader
// asks about it.
void MarkResultField(QLineEdit& field);

// Announces a result field's text, "<name> <text> <description>"
// ("Distance, multiband 76.1 mm"; "empty" for no text), while its window is
// on the screen and a screen reader listens. The results that one event
// changes are announced together once it has been handled ("F2/F1
// 1.01086957; Distance, bandwidth 178.8 mm"), each once however often it
// was asked for. A result field announces its changes itself; calling it
// repeats a result that did not change.
void AnnounceResult(const QLineEdit& field);

// Announces each change of an entry field's text that the user made
// elsewhere (a handler of another control wrote it), "<name> <text> <unit>"
// ("Wire diameter 1.450 mm"): a screen reader reads only the focused
// control's changes, and says the focused control's own change itself.
void AnnounceChangesFromElsewhere(QLineEdit& field, const QString& unit);

// An invisible notification of a window: what it says, a screen reader
// speaks when it is shown, and brailles and keeps in its history from the
// label inside it; from Qt 6.8, Qt's own announcement. Created on first
// use, in a hidden status bar of the window (a status bar's notification is
// spoken without its role).
class TAnnouncer : public QObject {
  Q_OBJECT

 public:
  static TAnnouncer& Of(QWidget& window);
  const QString& Message() const { return message_; }
  // Adds to what is said when control returns to the event loop, parts
  // joined by "; ", each once, where it was last asked for.
  void Say(const QString& part);

 private:
  explicit TAnnouncer(QObject* parent) : QObject(parent) {}
  void Show();

  QStringList pending_;
  QString message_;
};

}  // namespace korvane
