// mime_type_of FILE...: prints the MIME type of each file as a desktop's file manager would find
// it, by its name and else its content, through the shared MIME database of XDG_DATA_HOME and
// XDG_DATA_DIRS.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QMimeDatabase db;
  for (int i = 1; i < argc; ++i) {
    std::printf("%s\n", qPrintable(db.mimeTypeForFile(QString::fromLocal8Bit(argv[i])).name()));
  }
  return 0;
}
