#include "ui/dialogs/messageview.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace korvane {
namespace {

constexpr char16_t kFirstStrongIsolate = u'\u2068';
constexpr char16_t kPopDirectionalIsolate = u'\u2069';
// Put at the start of a shown line that holds the user's text. Qt takes a
// paragraph's direction from its first strong character, inside isolates
// too, so a Hebrew or Arabic letter in the quotes would turn the whole
// line around (".is an invalid float "..."); the mark is a strong
// left-to-right character before any of the user's.
constexpr char16_t kLeftToRightMark = u'\u200E';
// Longer messages, or ones with more lines or a word wider than the box,
// get the scrollable view.
constexpr qsizetype kShortMessageChars = 2000;
constexpr std::size_t kHeadLines = 6;  // lines the head label shows at most
// Characters kept at each end of a line cut for the head label: only its
// ends can show, and laying out all of it would cost its length.
constexpr qsizetype kCutEndChars = 200;
constexpr qsizetype kDisplayLineChars = 1000;  // characters per line of the view
constexpr int kViewLines = 8;                  // text lines the view shows
// Display lines the view keeps from each end of a longer message: it shows
// up to 2,000,000 characters, which take it about 0.1 s; more would cost
// time and memory with every megabyte and show nobody anything new.
constexpr std::size_t kViewEndLines = 1000;
// The gap between the icon and the text, and the text's indent without an
// icon (the platform message box's).
constexpr int kIconIndent = 7;
constexpr int kNoIconIndent = 15;

// Where the user's text lies in the body; length < 0: there is none.
struct TSpan {
  qsizetype begin = 0;
  qsizetype length = -1;
  qsizetype end() const { return begin + length; }
};

TSpan QuotedUserText(QStringView body) {
  if (body.size() < 2 || body.front() != u'"') return {};
  const qsizetype close = body.lastIndexOf(u'"');
  if (close <= 0) return {};
  return {1, close - 1};
}

bool IsControl(char16_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

QString Sanitized(QStringView text) {
  QString out = text.toString();
  for (QChar& c : out) {
    if (IsControl(c.unicode())) c = QChar(u' ');
  }
  return out;
}

// The isolates that text opens stay inside it, and a PDI in it with nothing
// to close (which would close ours) becomes U+FFFD. Embeddings and
// overrides need nothing: our PDI ends them.
QString Balanced(QString text) {
  qsizetype open = 0;
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (u >= 0x2066 && u <= kFirstStrongIsolate) {
      ++open;
    } else if (u == kPopDirectionalIsolate) {
      if (open == 0) {
        c = QChar(QChar::ReplacementCharacter);
      } else {
        --open;
      }
    }
  }
  text += QString(open, QChar(kPopDirectionalIsolate));
  return text;
}

QString Isolated(QStringView user) {
  return QChar(kFirstStrongIsolate) + Balanced(Sanitized(user)) + QChar(kPopDirectionalIsolate);
}

// At most n code units from the front or the back, no surrogate pair split.
QStringView Front(QStringView s, qsizetype n) {
  if (s.size() <= n) return s;
  if (n > 0 && s[n - 1].isHighSurrogate()) --n;
  return s.left(n);
}
QStringView Back(QStringView s, qsizetype n) {
  if (s.size() <= n) return s;
  qsizetype from = s.size() - n;
  if (s[from].isLowSurrogate()) ++from;
  return s.mid(from);
}

// The lines of the body, split at CR LF, LF or CR, but not inside the user's
// text: that stays on the first line.
std::vector<QStringView> Lines(QStringView body, TSpan user) {
  std::vector<QStringView> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < body.size(); ++i) {
    if (user.length > 0 && i == user.begin) {
      i = user.end() - 1;
      continue;
    }
    const QChar c = body[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.push_back(body.mid(start, i - start));
    if (c == u'\r' && i + 1 < body.size() && body[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  lines.push_back(body.mid(start));
  return lines;
}

// text, sanitized, cut to width pixels at its end or in its middle.
QString Cut(QStringView text, const QFontMetrics& metrics, int width, Qt::TextElideMode mode) {
  QString ends;
  if (text.size() <= 2 * kCutEndChars) {
    ends = Sanitized(text);
  } else if (mode == Qt::ElideMiddle) {
    ends =
        Sanitized(Front(text, kCutEndChars)) + QChar(0x2026) + Sanitized(Back(text, kCutEndChars));
  } else {
    ends = Sanitized(Front(text, 2 * kCutEndChars)) + QChar(0x2026);
  }
  return metrics.elidedText(ends, mode, width);
}

// A line of the head label cut to width: the user's text elided in its
// middle and isolated, the rest of the line cut at its end.
QString HeadLine(QStringView line, TSpan user, const QFontMetrics& metrics, int width) {
  if (user.length < 0) return Cut(line, metrics, width, Qt::ElideRight);
  const QString before = Sanitized(line.left(user.begin));
  const QString after = Cut(line.mid(user.end()), metrics, width / 2, Qt::ElideRight);
  const int room = width - metrics.horizontalAdvance(before + after);
  return QChar(kLeftToRightMark) + before + QChar(kFirstStrongIsolate) +
         Balanced(Cut(line.mid(user.begin, user.length), metrics, room, Qt::ElideMiddle)) +
         QChar(kPopDirectionalIsolate) + after;
}

// A line as the head label shows a short message: whole, the user's text
// isolated.
QString WholeLine(QStringView line, TSpan user) {
  if (user.length < 0) return Sanitized(line);
  return QChar(kLeftToRightMark) + Sanitized(line.left(user.begin)) +
         Isolated(line.mid(user.begin, user.length)) + Sanitized(line.mid(user.end()));
}

// A line of the view: text before the user's, a piece of the user's text,
// text after it. Views into the body.
struct TViewLine {
  QStringView before;
  QStringView user;
  QStringView after;
  bool isolated = false;  // user holds the user's text
  qsizetype size() const { return before.size() + user.size() + after.size(); }
};

// The body's lines as display lines of at most kDisplayLineChars each (the
// text around the user's text joins its first and last piece).
std::vector<TViewLine> ViewLines(const std::vector<QStringView>& lines, TSpan span) {
  std::vector<TViewLine> out;
  auto add_pieces = [&out](QStringView text, bool isolated) {
    do {
      const QStringView piece = Front(text, kDisplayLineChars);
      out.push_back({{}, piece, {}, isolated});
      text = text.mid(piece.size());
    } while (!text.isEmpty());
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 0 && span.length >= 0) {
      add_pieces(lines[0].mid(span.begin, span.length), true);
      out.front().before = lines[0].left(span.begin);
      out.back().after = lines[0].mid(span.end());
    } else {
      add_pieces(lines[i], false);
    }
  }
  return out;
}

// The text of the view: all the lines, or for a very long message the
// first and the last kViewEndLines of them and a line that says how much
// is left out between them.
QString ViewText(const std::vector<TViewLine>& lines) {
  const std::size_t count = lines.size();
  const bool cut = count > 2 * kViewEndLines;
  QString out;
  out.reserve(static_cast<qsizetype>(std::min(count, 2 * kViewEndLines + 1)) *
              (kDisplayLineChars + 3));
  for (std::size_t i = 0; i < count; ++i) {
    if (cut && i == kViewEndLines) {
      qsizetype left_out = 0;
      for (; i < count - kViewEndLines; ++i) left_out += lines[i].size();
      out += QStringLiteral("\u2026 %1 characters left out \u2026\n").arg(left_out);
    }
    const TViewLine& line = lines[i];
    if (line.isolated) out += QChar(kLeftToRightMark);
    out += Sanitized(line.before);
    out += line.isolated ? Isolated(line.user) : Sanitized(line.user);
    out += Sanitized(line.after);
    if (i + 1 < count) out += u'\n';
  }
  return out;
}

bool WordsFit(QStringView line, const QFontMetrics& metrics, int width) {
  for (const QStringView word : line.tokenize(u' ')) {
    if (metrics.horizontalAdvance(word.toString()) > width) return false;
  }
  return true;
}

// The widest the message's text column grows: half the screen, at most 500
// pixels, less the icon's column and the margins.
int TextWidth(const QWidget& box, const QGridLayout& grid, const QLabel* icon) {
  const QScreen* screen = box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
  const int limit =
      screen != nullptr ? std::min(screen->availableGeometry().width() / 2, 500) : 500;
  const QMargins margins = grid.contentsMargins();
  const int spacing = std::max(0, grid.horizontalSpacing());
  int used = margins.left() + margins.right() + 2 * spacing;
  used += icon != nullptr ? icon->sizeHint().width() + kIconIndent : kNoIconIndent;
  return std::max(200, limit - used);
}

// The standard icon of a kind, at the style's size for message boxes.
QPixmap IconPixmap(const QWidget& box, QMessageBox::Icon icon) {
  QStyle::StandardPixmap which = QStyle::SP_MessageBoxInformation;
  switch (icon) {
    case QMessageBox::NoIcon:
      return {};
    case QMessageBox::Information:
      break;
    case QMessageBox::Warning:
      which = QStyle::SP_MessageBoxWarning;
      break;
    case QMessageBox::Critical:
      which = QStyle::SP_MessageBoxCritical;
      break;
    case QMessageBox::Question:
      which = QStyle::SP_MessageBoxQuestion;
      break;
  }
  const QStyle* style = box.style();
  const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  return style->standardIcon(which, nullptr, &box)
      .pixmap(QSize(size, size), box.devicePixelRatio());
}

// The mnemonic character of a caption ("&OK": O), or none.
QChar Mnemonic(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] != u'&') return caption[i + 1].toUpper();
    ++i;
  }
  return {};
}

constexpr const char* kHeadName = "MessageHead";

QLabel* HeadOf(const QWidget& box) { return box.findChild<QLabel*>(kHeadName); }

// What a screen reader is told the box is, as it is told of a platform
// message box: an alert named by its title, whose value is the message, and
// labelled by the message's first lines, which a screen reader then speaks
// once and brailles with the alert.
class TAlertInterface : public QAccessibleWidget {
 public:
  explicit TAlertInterface(TMessageBox* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return static_cast<const TMessageBox*>(widget())->text();
    return QAccessibleWidget::text(kind);
  }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto found = QAccessibleWidget::relations(match);
    if (QLabel* head = HeadOf(*widget()); head != nullptr && (match & QAccessible::Label)) {
      found.append({QAccessible::queryAccessibleInterface(head), QAccessible::Label});
    }
    return found;
  }
};

// The head label: its text for a screen reader is the message as written,
// without the isolates that only guard its drawing; it labels the alert.
class THeadInterface : public QAccessibleWidget {
 public:
  explicit THeadInterface(QLabel* head) : QAccessibleWidget(head, QAccessible::StaticText) {}

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto found = QAccessibleWidget::relations(match);
    auto* box = qobject_cast<TMessageBox*>(widget()->window());
    if (box != nullptr && (match & QAccessible::Labelled)) {
      found.append({QAccessible::queryAccessibleInterface(box), QAccessible::Labelled});
    }
    return found;
  }
};

QAccessibleInterface* AlertInterface(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String(QLabel::staticMetaObject.className()) &&
      object->objectName() == QLatin1String(kHeadName)) {
    // Asked for before the label is in its box (its name is set first).
    auto* head = qobject_cast<QLabel*>(object);
    return head != nullptr ? new THeadInterface(head) : nullptr;
  }
  if (class_name != QLatin1String(TMessageBox::staticMetaObject.className())) return nullptr;
  auto* box = qobject_cast<TMessageBox*>(object);
  return box != nullptr ? new TAlertInterface(box) : nullptr;
}

// The head's lines as a screen reader gets them: the message's own text,
// each line cut in its middle as the head cuts it when it is long.
QString SpokenHead(const std::vector<QStringView>& lines) {
  QStringList spoken;
  for (std::size_t i = 0; i < std::min(lines.size(), kHeadLines); ++i) {
    const QStringView line = lines[i];
    spoken << (line.size() <= 2 * kCutEndChars
                   ? Sanitized(line)
                   : Sanitized(line.left(kCutEndChars)) + QChar(0x2026) +
                         Sanitized(line.right(kCutEndChars)));
  }
  return spoken.join(u'\n');
}

}  // namespace

TMessageBox::TMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
    // A title bar with a close box only, like the platform's message box.
    : QDialog(parent, Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      icon_(icon),
      text_(text) {
  static const bool alert_factory = [] {
    QAccessible::installFactory(AlertInterface);
    return true;
  }();
  (void)alert_factory;

  auto* grid = new QGridLayout(this);
  // Sized to its contents, and the user cannot resize it.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  QLabel* icon_label = nullptr;
  if (const QPixmap pixmap = IconPixmap(*this, icon); !pixmap.isNull()) {
    icon_label = new QLabel;
    icon_label->setObjectName(QStringLiteral("MessageIcon"));
    icon_label->setPixmap(pixmap);
    icon_label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(icon_label, 0, 0, 2, 1, Qt::AlignTop);
  }
  const int text_column = icon_label != nullptr ? 2 : 1;
  grid->addItem(new QSpacerItem(icon_label != nullptr ? kIconIndent : kNoIconIndent, 1,
                                QSizePolicy::Fixed, QSizePolicy::Fixed),
                0, text_column - 1, 2, 1);

  const TSpan user = QuotedUserText(text_);
  const std::vector<QStringView> lines = Lines(text_, user);
  const QFontMetrics metrics(font());
  const int width = TextWidth(*this, *grid, icon_label);
  const bool short_message = text_.size() <= kShortMessageChars && lines.size() <= kHeadLines &&
                             std::all_of(lines.begin(), lines.end(), [&](QStringView line) {
                               return WordsFit(line, metrics, width);
                             });

  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("MessageView"));
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  auto* head = new QLabel;
  head->setObjectName(kHeadName);
  head->setTextFormat(Qt::PlainText);
  head->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  head->setTextInteractionFlags(Qt::TextInteractionFlags(
      style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags, nullptr, this)));
  QStringList shown;
  for (std::size_t i = 0; i < std::min(lines.size(), kHeadLines); ++i) {
    const TSpan span = i == 0 ? user : TSpan{};
    shown << (short_message ? WholeLine(lines[i], span) : HeadLine(lines[i], span, metrics, width));
  }
  head->setText(shown.join(u'\n'));
  head->setAccessibleName(short_message ? text_ : SpokenHead(lines));
  column->addWidget(head);
  if (short_message) {
    // Wrapped once it is wider than the text column, at the column's width.
    if (head->sizeHint().width() > width) {
      head->setWordWrap(true);
      head->setFixedSize(width, head->heightForWidth(width));
    }
  } else {
    auto* whole = new QPlainTextEdit;
    whole->setObjectName(QStringLiteral("MessageText"));
    whole->setAccessibleName(QStringLiteral("Message"));
    whole->setReadOnly(true);
    whole->setUndoRedoEnabled(false);
    whole->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    whole->setWordWrapMode(QTextOption::WrapAnywhere);
    whole->setPlainText(ViewText(ViewLines(lines, user)));
    const int frame = 2 * whole->frameWidth();
    const int margins = 2 * qRound(whole->document()->documentMargin());
    whole->setFixedHeight(metrics.lineSpacing() * kViewLines + frame + margins);
    whole->setMinimumWidth(width);
    column->addWidget(whole);
  }
  grid->addWidget(view, 0, text_column);

  buttons_ = new QDialogButtonBox;
  buttons_->setCenterButtons(
      style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
  // Row 1 is left free below the text, as the platform's box keeps it for a
  // second text.
  grid->addWidget(buttons_, 2, 0, 1, text_column + 1);
}

QPushButton* TMessageBox::addButton(const QString& caption) {
  // One role for all: every platform's button order keeps them as added.
  QPushButton* button = buttons_->addButton(caption, QDialogButtonBox::ActionRole);
  connect(button, &QPushButton::clicked, this, [this, button] {
    clicked_ = button;
    accept();
  });
  return button;
}

QList<QAbstractButton*> TMessageBox::buttons() const { return buttons_->buttons(); }

QMessageBox::ButtonRole TMessageBox::buttonRole(QAbstractButton* button) const {
  return buttons_->buttons().contains(button) ? QMessageBox::ActionRole : QMessageBox::InvalidRole;
}

void TMessageBox::setDefaultButton(QPushButton* button) {
  default_ = button;
  if (button != nullptr) button->setDefault(true);
}

void TMessageBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (default_ != nullptr) default_->setFocus(Qt::OtherFocusReason);
  // As a platform message box does: a screen reader reads the alert out.
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

void TMessageBox::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    if (escape_ != nullptr) escape_->click();
    return;
  }
  if (event->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(text_);
    return;
  }
  // A caption's mnemonic, pressed alone, presses its button.
  if ((event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) == 0 &&
      !event->text().isEmpty()) {
    const QChar key = event->text().front().toUpper();
    for (QAbstractButton* button : buttons_->buttons()) {
      if (!Mnemonic(button->text()).isNull() && Mnemonic(button->text()) == key) {
        button->click();
        return;
      }
    }
  }
  QDialog::keyPressEvent(event);
}

void TMessageBox::closeEvent(QCloseEvent* event) {
  // The close box and the system's close command answer as Escape does.
  clicked_ = escape_;
  QDialog::closeEvent(event);
}

}  // namespace korvane
