/*
 * Plays the announcement clips held in the program's Qt resources. ReadClip loads one WAV file.
 * InitVoiceSamples fills the shared digit list, and it must run before digits can sound: while the
 * list is empty, Play skips every element except the intro. Announcer receives requests from any
 * thread and hands them to the main thread. There PlanDigitClips spreads the clips over
 * single-shot timers. Each clip goes to a SoundOutput, which is the QAudioSink-based QtSoundOutput
 * unless a test has set its own.
 */
#include "ui/voice/voice_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>

#include "core/draws/voice_announcement.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call is wrapped in this file-level
// function for ReadClip to use.
static void InitVoiceResource() { Q_INIT_RESOURCE(voice); }

namespace lq::ui {

namespace {

// Returns an empty array when the resource is missing. InitVoiceSamples stores that empty clip in
// its slot instead of failing.
QByteArray ReadClip(const char* name) {
  InitVoiceResource();
  QFile file(QStringLiteral(":/voice/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QList<QByteArray>& Clips() {
  static QList<QByteArray> clips;
  return clips;
}

}  // namespace

QtSoundOutput::QtSoundOutput() = default;
QtSoundOutput::~QtSoundOutput() {
  if (sink_) sink_->stop();
}

bool QtSoundOutput::PlaySoundData(const QByteArray& wav) {
  if (sink_) sink_->stop();
  // The sink is released before the buffer because the sink reads from that buffer while it plays.
  sink_.reset();
  buffer_.reset();
  const WavInfo info = ReadWavHeader(std::string_view(wav.constData(), static_cast<std::size_t>(wav.size())));
  if (!info.valid || (info.bits != 8 && info.bits != 16)) return false;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return false;
  QAudioFormat format;
  format.setSampleRate(info.sample_rate);
  format.setChannelCount(info.channels);
  format.setSampleFormat(info.bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) return false;
  // The sink is fed only the bytes after the first 44, so the header is never played as sound.
  data_ = wav.mid(44);  // the bytes are copied: the caller may release its own
  buffer_ = std::make_unique<QBuffer>(&data_);
  buffer_->open(QIODevice::ReadOnly);
  sink_ = std::make_unique<QAudioSink>(device, format);
  sink_->start(buffer_.get());
  // True only if the sink reports no error right after starting. Later playback errors are not
  // reported.
  return sink_->error() == QAudio::NoError;
}

const QList<QByteArray>& VoiceClips() { return Clips(); }

QByteArray IntroClip() { return ReadClip("intro.wav"); }

void InitVoiceSamples() {
  // Element n plays kFiles[n - 1]. For example, element 10 plays "digit4.wav", the same clip as
  // element 4.
  static const char* const kFiles[kVoiceClipCount] = {"digit1.wav", "digit2.wav", "digit3.wav", "digit4.wav",
                                                      "digit5.wav", "digit6.wav", "digit7.wav", "digit8.wav",
                                                      "digit9.wav", "digit4.wav", "digit0.wav"};
  QList<QByteArray> clips;
  for (const char* file : kFiles) clips.push_back(ReadClip(file));
  // Replaces the whole list, so calling it again reloads every clip.
  Clips() = clips;
}

Announcer& Announcer::Instance() {
  // Allocated once and never deleted, so it stays usable during program exit.
  static Announcer* announcer = new Announcer();
  return *announcer;
}

Announcer::Announcer() {
  // Moved to the main thread so its timers and handed-back calls run there, even when Instance is
  // first called from a worker. to_main_ is built after the move, against this object.
  if (QCoreApplication::instance()) moveToThread(QCoreApplication::instance()->thread());
  to_main_ = HandBack(this);
}

void Announcer::SetOutput(SoundOutput* output) { output_ = output; }

void Announcer::PlayDigitClips(int intro, const std::string& number, int gap_ms) {
  to_main_([this, intro, number, gap_ms] { Schedule(intro, number, gap_ms); });
}

void Announcer::AnnounceLatestDraw(const std::string& newest_number) {
  if (newest_number.empty()) return;
  PlayDigitClips(1, newest_number, 500);
}

// Clips at 0 ms play at once. Later clips use single-shot timers with this object as context, so
// each runs on the main thread.
void Announcer::Schedule(int intro, const std::string& number, int gap_ms) {
  for (const ScheduledClip& clip : PlanDigitClips(intro, number, gap_ms).clips) {
    if (clip.at_ms == 0)
      Play(clip.element);
    else
      QTimer::singleShot(clip.at_ms, Qt::PreciseTimer, this, [this, e = clip.element] { Play(e); });
  }
}

void Announcer::Play(int element) {
  SoundOutput* out = output_;
  // With no test output set, a real QtSoundOutput is created on first use and reused for every
  // later clip.
  if (!out) {
    if (!real_) real_ = std::make_unique<QtSoundOutput>();
    out = real_.get();
  }
  if (element == kIntroClip) {
    out->PlaySoundData(IntroClip());
  } else if (element >= 1 && element <= VoiceClips().size()) {
    out->PlaySoundData(VoiceClips()[element - 1]);
  }
}

}  // namespace lq::ui
