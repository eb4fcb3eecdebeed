#include "ui/common/memo_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <utility>

#include "core/text/byte_text.h"
#include "ui/common/control_text.h"
#include "ui/common/hand_back.h"

namespace lq::ui {

namespace {

// Line ends as the box keeps them: a CR LF pair is one.
qsizetype CrLfPairs(QStringView text) {
  qsizetype pairs = 0;
  for (qsizetype at = 0; at + 1 < text.size(); ++at)
    if (text[at] == QLatin1Char('\r') && text[at + 1] == QLatin1Char('\n')) ++pairs;
  return pairs;
}

// The bytes of a text as the program counts them (its GBK form), line ends one byte each as
// the box keeps them. A piece at a time, so that a text of megabytes is never copied whole.
qsizetype BoxBytes(QStringView text) {
  constexpr qsizetype kPiece = 1 << 15;
  qsizetype bytes = 0;
  for (qsizetype at = 0; at < text.size();) {
    qsizetype size = std::min(kPiece, text.size() - at);
    if (at + size < text.size() && text[at + size - 1].isHighSurrogate()) --size;  // pairs whole
    const QStringView piece = text.mid(at, size);
    at += size;
    if (std::all_of(piece.begin(), piece.end(), [](QChar c) { return c.unicode() < 0x80; })) {
      bytes += size;
      continue;
    }
    const QByteArray utf8 = piece.toUtf8();
    bytes += static_cast<qsizetype>(GbkByteLength(std::string_view(utf8.constData(), utf8.size())));
  }
  return bytes - CrLfPairs(text);
}

// What a paste comes to: in as it is, refused, or tidied (`show` puts the tidy text in).
struct Weighed {
  enum class Kind { AsItIs, Refused, Tidied } kind = Kind::AsItIs;
  std::function<void()> show;
};

// The rules a box weighs a paste by.
struct PasteRules {
  qsizetype max_bytes = 0;
  qsizetype tidy_from_chars = 0;
  LongPasteTidy tidy;
};

// A paste of `pasted` over the characters [start, end) of a box of `kept` characters besides
// them, whose text `box_text` gives (asked only when the paste's length alone does not tell).
// A text of megabytes is read in place: copying it costs more than reading it.
Weighed Weigh(const PasteRules& rules, qsizetype start, qsizetype end, qsizetype kept, const QString& pasted,
              const std::function<QString()>& box_text) {
  const qsizetype chars = kept + pasted.size() - CrLfPairs(pasted);
  const bool tidied = rules.tidy && chars > rules.tidy_from_chars;
  const bool counted = rules.max_bytes > 0 && chars > rules.max_bytes / 2;
  if (!tidied && !counted) return {};
  const QString text = box_text();
  const QStringView before = QStringView(text).left(std::min(start, text.size()));
  const QStringView after = QStringView(text).mid(std::min(end, text.size()));
  // A character (a UTF-16 unit) is one or two bytes, a pair of units at least one: the text
  // is counted only when its length alone does not tell.
  if (counted && (chars / 2 > rules.max_bytes ||
                  BoxBytes(before) + BoxBytes(pasted) + BoxBytes(after) > rules.max_bytes))
    return {Weighed::Kind::Refused, {}};
  if (!tidied) return {};
  std::string core(MemoTextSize(before) + MemoTextSize(pasted) + MemoTextSize(after), '\0');
  WriteMemoText(after, WriteMemoText(pasted, WriteMemoText(before, core.data())));
  return {Weighed::Kind::Tidied, rules.tidy(core)};
}

// How long a key's turn waits for a paste read on a task before the box shows it is busy: a
// short paste (a clipboard answer of one round trip) lands within it, as a paste read on the
// window's thread would; a long one, which takes its transfer's time anyway, leaves the window
// answering after about as long as a bare client's turn.
constexpr auto kLandsAtOnce = std::chrono::milliseconds(10);

std::mutex g_reader_mutex;
ClipboardReader g_reader;

ClipboardReader Reader() {
  const std::lock_guard lock(g_reader_mutex);
  return g_reader;
}

}  // namespace

// A paste read on a task: the box as it was when the key came, and, once ready, what the
// paste comes to.
struct MemoBox::Pending {
  QString text;  // the box's text
  qsizetype start = 0, end = 0;
  std::mutex mutex;
  std::condition_variable landed;
  bool ready = false;
  QString pasted;
  Weighed outcome;
};

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent) {}

MemoBox::~MemoBox() { paste_task_.Cancel(); }

void MemoBox::SetPasteLimit(qsizetype max_bytes, std::function<void()> on_refused) {
  max_bytes_ = max_bytes;
  on_refused_ = std::move(on_refused);
}

void MemoBox::SetLongPasteTidy(qsizetype from_chars, LongPasteTidy tidy) {
  tidy_from_chars_ = from_chars;
  tidy_ = std::move(tidy);
}

void MemoBox::insertFromMimeData(const QMimeData* source) {
  if (pending_) return;  // one paste at a time
  // The desktop's clipboard, held by another program: read off the window's thread.
  if (tidy_ && source != nullptr) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (const ClipboardReader read = Reader(); read && source == clipboard->mimeData(QClipboard::Clipboard) &&
                                               !clipboard->ownsClipboard() && StartClipboardPaste(read))
      return;
  }
  PasteNow(source);
}

void MemoBox::PasteNow(const QMimeData* source) {
  if ((max_bytes_ > 0 || tidy_) && source != nullptr && source->hasText()) {
    // What the box would hold: its text (the document counts one character more) less the
    // selection the paste replaces, plus the pasted text.
    const QTextCursor cursor = textCursor();
    const qsizetype start = cursor.selectionStart();
    const qsizetype end = cursor.selectionEnd();
    const qsizetype kept = document()->characterCount() - 1 - (end - start);
    const Weighed weighed = Weigh({max_bytes_, tidy_from_chars_, tidy_}, start, end, kept, source->text(),
                                  [this] { return toPlainText(); });
    if (weighed.kind == Weighed::Kind::Refused) {
      if (on_refused_) on_refused_();
      return;
    }
    if (weighed.kind == Weighed::Kind::Tidied) {
      if (weighed.show) weighed.show();
      return;
    }
  }
  QPlainTextEdit::insertFromMimeData(source);
}

bool MemoBox::StartClipboardPaste(const ClipboardReader& read) {
  auto pending = std::make_shared<Pending>();
  const QTextCursor cursor = textCursor();
  pending->start = cursor.selectionStart();
  pending->end = cursor.selectionEnd();
  pending->text = toPlainText();
  const qsizetype kept = pending->text.size() - (pending->end - pending->start);
  PasteRules rules{max_bytes_, tidy_from_chars_, tidy_};
  paste_task_ = ProgramTasks().Start("粘贴", [read, pending, kept, rules = std::move(rules),
                                              back = HandBack(this), box = this](const CancelToken& cancel) {
    std::string bytes = read(cancel.StopToken());
    if (cancel.IsCancelled()) return;
    if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();  // a C string's end
    QString pasted = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::string().swap(bytes);
    Weighed outcome;
    if (!pasted.isEmpty())
      outcome = Weigh(rules, pending->start, pending->end, kept, pasted, [&] { return pending->text; });
    {
      const std::lock_guard lock(pending->mutex);
      pending->pasted = std::move(pasted);
      pending->outcome = std::move(outcome);
      pending->ready = true;
    }
    pending->landed.notify_all();
    back([box, pending] { box->Land(pending); });
  });
  if (!paste_task_.Valid()) return false;
  bool ready = false;
  {
    std::unique_lock lock(pending->mutex);
    ready = pending->landed.wait_for(lock, kLandsAtOnce, [&] { return pending->ready; });
  }
  pending_ = pending;
  if (!ready) SetBusy(true);
  if (ready) Land(pending);
  return true;
}

void MemoBox::Land(const std::shared_ptr<Pending>& pending) {
  if (pending != pending_) return;  // landed already
  pending_.reset();
  if (busy_) SetBusy(false);
  paste_task_ = TaskHandle();
  if (pending->pasted.isEmpty()) return;  // the clipboard held no text
  switch (pending->outcome.kind) {
    case Weighed::Kind::Refused:
      if (on_refused_) on_refused_();
      return;
    case Weighed::Kind::Tidied:
      if (pending->outcome.show) pending->outcome.show();
      return;
    case Weighed::Kind::AsItIs:
      break;
  }
  // In where the cursor was when the key came, unless the box has changed since.
  if (toPlainText() == pending->text) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(static_cast<int>(std::min(pending->start, pending->text.size())));
    cursor.setPosition(static_cast<int>(std::min(pending->end, pending->text.size())),
                       QTextCursor::KeepAnchor);
    setTextCursor(cursor);
  }
  QMimeData pasted;
  pasted.setText(pending->pasted);
  QPlainTextEdit::insertFromMimeData(&pasted);
}

// A busy box takes no edit (it is read-only meanwhile) and shows a busy pointer.
void MemoBox::SetBusy(bool busy) {
  busy_ = busy;
  if (busy) {
    read_only_before_ = isReadOnly();
    setReadOnly(true);
    viewport()->setCursor(Qt::BusyCursor);
  } else {
    setReadOnly(read_only_before_);
    viewport()->setCursor(read_only_before_ ? Qt::ArrowCursor : Qt::IBeamCursor);
  }
}

void SetPasteLimit(QPlainTextEdit* box, qsizetype max_bytes, std::function<void()> on_refused) {
  if (auto* memo = dynamic_cast<MemoBox*>(box)) memo->SetPasteLimit(max_bytes, std::move(on_refused));
}

void SetLongPasteTidy(QPlainTextEdit* box, qsizetype from_chars, LongPasteTidy tidy) {
  if (auto* memo = dynamic_cast<MemoBox*>(box)) memo->SetLongPasteTidy(from_chars, std::move(tidy));
}

void SetClipboardReader(ClipboardReader read) {
  const std::lock_guard lock(g_reader_mutex);
  g_reader = std::move(read);
}

}  // namespace lq::ui
