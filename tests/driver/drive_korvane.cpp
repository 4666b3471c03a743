// Drives the real program from inside its own process, for the tests of the
// program as a whole: loaded with LD_PRELOAD (on Windows, as the generic Qt
// plugin of drive_plugin.cpp), it waits until the main window
// is on the screen and then does what KORVANE_TEST_DRIVE asks:
//   exit   press Exit
//   close  close the main window the way the window system's close box does
//   abort  make "Dipole at" divide by zero and answer the error dialog with Abort
//   title  the same error, print "title: <the dialog's title>", answer OK, press Exit
//   menu   print "menu: <the actions of the context menu of "Dipole at">",
//          "own: <the window's own context menu action>" and "direction: ltr|rtl"
//          (the layout direction), press Exit
// Nothing of it is part of the program.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace {

QWidget* MainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("frmMain") && w->isVisible()) return w;
  }
  return nullptr;
}

void Press(QWidget* window, const char* name) {
  if (auto* button = window->findChild<QAbstractButton*>(name)) button->click();
}

// Answers the first modal dialog with the button of that name.
void AnswerNextDialog(const char* button, bool print_title) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, button, print_title] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    poll->deleteLater();
    if (print_title) {
      std::printf("title: %s\n", modal->windowTitle().toUtf8().constData());
      std::fflush(stdout);
    }
    Press(modal, button);
  });
  poll->start(10);
}

void Drive(const QByteArray& what) {
  QWidget* main = MainWindow();
  if (what == "exit") {
    Press(main, "Button3");
  } else if (what == "close") {
    main->windowHandle()->close();
  } else if (what == "menu") {
    QMenu* menu = main->findChild<QLineEdit*>("leDipoleFrq")->createStandardContextMenu();
    QStringList texts;
    for (const QAction* action : menu->actions()) {
      if (!action->isSeparator()) texts << action->text();
    }
    delete menu;
    std::printf("menu: %s\n", texts.join('|').toUtf8().constData());
    std::printf("own: %s\n", main->actions().value(0)->text().toUtf8().constData());
    std::printf("direction: %s\n", main->isRightToLeft() ? "rtl" : "ltr");
    std::fflush(stdout);
    Press(main, "Button3");
  } else if (what == "abort" || what == "title") {
    const bool title = what == "title";
    AnswerNextDialog(title ? "OK" : "Abort", title);
    // From a timer of its own: the dialog's event loop runs inside this call.
    QTimer::singleShot(0, main, [main, title] {
      main->findChild<QLineEdit*>("leDipoleFrq")->setText("0");
      if (title) Press(main, "Button3");
    });
  }
}

void StartDriver() {
  const QByteArray what = qgetenv("KORVANE_TEST_DRIVE");
  if (what.isEmpty()) return;
  auto* wait = new QTimer(qApp);
  QObject::connect(wait, &QTimer::timeout, [wait, what] {
    QWidget* main = MainWindow();
    if (main == nullptr || !main->windowHandle()->isExposed()) return;
    wait->deleteLater();
    Drive(what);
  });
  wait->start(10);
}

}  // namespace

#ifdef Q_OS_WIN
void StartKorvaneDriver() { StartDriver(); }
#else
Q_COREAPP_STARTUP_FUNCTION(StartDriver)
#endif
