// Another X11 client for bench/x11-paste-memory: owns the clipboard with the
// contents of a file (Latin-1) and serves it until it is ended, as any
// program that copied a text does. Prints "owning" once it owns it.
//   clipboard_owner FILE
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  QGuiApplication::clipboard()->setText(QString::fromLatin1(file.readAll()));
  file.close();
  if (!QGuiApplication::clipboard()->ownsClipboard()) {
    std::fprintf(stderr, "%s: does not own the clipboard\n", argv[0]);
    return 1;
  }
  std::printf("owning\n");
  std::fflush(stdout);
  return QApplication::exec();
}
