#include "QtFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "AtomicWrite.h"
#include "PosixFiles.h"
#include "QtPicture.h"
#include "QtForms.h"

namespace {

QString PathName(const std::string& path) { return QFile::decodeName(path.c_str()); }

std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QWidget* Parent(TForm* owner) { return owner != nullptr ? &Widget(*owner) : nullptr; }

// "PNG image (*.png)", as the dialogs list them.
QStringList FilterNames(const TFileQuestion& question) {
  QStringList names;
  for (const TFileFilter& f : question.Filters) {
    const QString pattern =
        f.Extension.empty() ? QStringLiteral("*") : "*." + QString::fromStdString(f.Extension);
    names << QString::fromStdString(f.Name) + " (" + pattern + ")";
  }
  return names;
}

// Asks through one of QFileDialog's static functions, which share their arguments.
template <class Dialog>
TFileAnswer Ask(Dialog dialog, TForm* owner, const TFileQuestion& question) {
  const TModalQuestion up;
  const QStringList filters = FilterNames(question);
  QString selected = filters.value(static_cast<qsizetype>(question.Chosen));
  const QString chosen =
      dialog(Parent(owner), QString::fromStdString(question.Title), PathName(question.Path),
             filters.join(QStringLiteral(";;")), &selected, QFileDialog::Options());
  TFileAnswer answer;
  if (chosen.isEmpty()) return answer;
  answer.Path = PathBytes(chosen);
  answer.Filter = static_cast<std::size_t>(std::max<qsizetype>(0, filters.indexOf(selected)));
  return answer;
}

}  // namespace

std::string TQtFiles::DocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return PathBytes(!documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath());
}

TFileAnswer TQtFiles::AskSavePath(TForm* owner, const TFileQuestion& question) {
  return Ask(&QFileDialog::getSaveFileName, owner, question);
}

TFileAnswer TQtFiles::AskOpenPath(TForm* owner, const TFileQuestion& question) {
  return Ask(&QFileDialog::getOpenFileName, owner, question);
}

TSaveChangesAnswer TQtFiles::AskSaveChanges(TForm* owner, const std::string& question) {
  const TModalQuestion up;
  // Closing the box answers with its escape button, Cancel.
  switch (QMessageBox::question(
      Parent(owner), QGuiApplication::applicationDisplayName(), QString::fromStdString(question),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
    case QMessageBox::Save:
      return TSaveChangesAnswer::kSave;
    case QMessageBox::Discard:
      return TSaveChangesAnswer::kDiscard;
    default:
      return TSaveChangesAnswer::kCancel;
  }
}

bool TQtFiles::AskSaveOver(TForm* owner, const std::string& question) {
  const TModalQuestion up;
  return QMessageBox::warning(Parent(owner), QGuiApplication::applicationDisplayName(),
                              QString::fromStdString(question),
                              QMessageBox::Save | QMessageBox::Cancel,
                              QMessageBox::Cancel) == QMessageBox::Save;
}

TRestoreAnswer TQtFiles::AskRestore(TForm* owner, const std::string& question) {
  const TModalQuestion up;
  QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                  QString::fromStdString(question), QMessageBox::NoButton, Parent(owner));
  QPushButton* restore = box.addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QMessageBox::Discard);
  box.setDefaultButton(restore);
  box.exec();
  if (box.clickedButton() == restore) return TRestoreAnswer::kRestore;
  if (box.clickedButton() == discard) return TRestoreAnswer::kDiscard;
  return TRestoreAnswer::kLater;
}

TFileIdentity TQtFiles::Identity(const std::string& path) {
  TFileIdentity identity;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return identity;
  identity.Exists = true;
  identity.Device = static_cast<std::uint64_t>(st.st_dev);
  identity.Inode = static_cast<std::uint64_t>(st.st_ino);
  identity.Size = static_cast<std::uint64_t>(st.st_size);
  identity.ModifiedNs = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  return identity;
}

namespace {

// A spin box whose typed text can be followed: its own signals tell only of values it took.
class TNumberBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  using QSpinBox::lineEdit;

 protected:
  // Return on a number the box cannot take would put its last count back and pass the key on to
  // OK, which would take that count unseen: it does nothing instead.
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !hasAcceptableInput()) {
      event->accept();
      return;
    }
    QSpinBox::keyPressEvent(event);
  }
};

// OK and Cancel under the rows of a dialog of choices, then the dialog shown until it is
// answered; whether it was answered with OK. With `number`, OK waits for a count it can take.
bool Answered(QDialog& dialog, QFormLayout& form, TNumberBox* number = nullptr) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (number != nullptr) {
    // A number typed outside the box's range would be taken as the last one inside it, which
    // the box no longer shows: OK waits for one it can take.
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    const auto follow = [number, ok] { ok->setEnabled(number->hasAcceptableInput()); };
    QObject::connect(number->lineEdit(), &QLineEdit::textChanged, ok, follow);
    // Leaving the box puts its last count back in its text, which then tells no one.
    QObject::connect(number, &QAbstractSpinBox::editingFinished, ok, follow);
  }
  form.addRow(buttons);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

bool TQtFiles::AskExportChoices(TForm* owner, TExportChoices& choices) {
  const TModalQuestion up;
  QDialog dialog(Parent(owner));
  dialog.setWindowTitle(QStringLiteral("Export"));
  auto* form = new QFormLayout(&dialog);
  auto* size = new QComboBox(&dialog);
  for (int scale = 1; scale <= 4; ++scale) {
    size->addItem(QStringLiteral("%1x (%2 x %3)")
                      .arg(scale)
                      .arg(choices.Width * scale)
                      .arg(choices.Height * scale));
  }
  size->setCurrentIndex(std::clamp(choices.Scale, 1, 4) - 1);
  size->setEnabled(choices.AsksScale);
  form->addRow(QStringLiteral("Size:"), size);
  auto* transparent = new QCheckBox(QStringLiteral("Transparent background"), &dialog);
  transparent->setChecked(choices.Transparent);
  transparent->setEnabled(choices.AsksTransparent);
  form->addRow(transparent);
  if (!Answered(dialog, *form)) return false;
  choices.Scale = size->currentIndex() + 1;
  choices.Transparent = transparent->isChecked();
  return true;
}

bool TQtFiles::AskInbetweens(TForm* owner, TInbetweenChoices& choices) {
  const TModalQuestion up;
  QDialog dialog(Parent(owner));
  dialog.setWindowTitle(QStringLiteral("In-betweens"));
  auto* form = new QFormLayout(&dialog);
  auto* count = new TNumberBox(&dialog);
  count->setRange(1, 100);
  count->setValue(std::clamp(choices.Count, 1, 100));
  form->addRow(QStringLiteral("Frames between:"), count);
  auto* timing = new QComboBox(&dialog);
  timing->addItem(QStringLiteral("Even"));
  timing->addItem(QStringLiteral("Ease in and out"));
  timing->setCurrentIndex(choices.Ease ? 1 : 0);
  form->addRow(QStringLiteral("Timing:"), timing);
  if (!Answered(dialog, *form, count)) return false;
  choices.Count = count->value();
  choices.Ease = timing->currentIndex() == 1;
  return true;
}

std::string TQtFiles::Write(const std::string& path, std::string_view bytes) {
  return AtomicWrite(path, bytes);
}

std::string TQtFiles::WriteStreamed(const std::string& path,
                                    const std::function<std::string(TFileSink&)>& produce) {
  return AtomicWriteStreamed(path, produce);
}

std::string TQtFiles::MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return {};
  const int error = errno;
  struct stat st {};
  if (error == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return SystemError(error);
}

std::string TQtFiles::Remove(const std::string& path) {
  return unlink(path.c_str()) == 0 ? std::string() : SystemError(errno);
}

std::string TQtFiles::WritePng(const std::string& path, TImage& picture) {
  const QByteArray png = BitmapPng(picture);
  return Write(path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

TFileRead TQtFiles::Read(const std::string& path, std::size_t maxBytes) {
  TFileRead read;
  // Looked at before it is opened: opening a FIFO would wait for a writer, and opening some
  // devices does something.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    read.Error = SystemError(errno);
    return read;
  }
  read.Error = ReadRefusal(KindOf(st), static_cast<std::uint64_t>(st.st_size), maxBytes);
  if (!read.Error.empty()) return read;
  // O_NONBLOCK in case the name was changed to lead to a FIFO since.
  const TDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0) {
    read.Error = SystemError(errno);
    return read;
  }
  read.Error = ReadRefusal(KindOf(st), static_cast<std::uint64_t>(st.st_size), maxBytes);
  if (!read.Error.empty()) return read;
  // One byte more than may be read tells a file that grew since from one that did not.
  std::string bytes(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), maxBytes) + 1,
                    '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got > maxBytes) break;
      bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
    }
    const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      read.Error = SystemError(errno);
      return read;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > maxBytes) {
    read.Error = ReadRefusal(TFileKind::kRegular, got, maxBytes);
    return read;
  }
  bytes.resize(got);
  read.Bytes = std::move(bytes);
  return read;
}
