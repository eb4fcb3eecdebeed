#pragma once
// Plays the draw announcement from the built-in clips, on the main thread's timers, so the
// caller (a worker job or a window handler) returns at once.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <memory>
#include <string>

#include "ui/common/hand_back.h"

class QAudioSink;
class QBuffer;

namespace lq::ui {

// Starts playing a WAV file held in memory and returns at once; a clip still playing is
// stopped first. False when the data cannot be played (no sound device: silence).
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  virtual bool PlaySoundData(const QByteArray& wav) = 0;
};

class QtSoundOutput : public SoundOutput {
 public:
  QtSoundOutput();
  ~QtSoundOutput() override;
  bool PlaySoundData(const QByteArray& wav) override;

 private:
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<QBuffer> buffer_;
  QByteArray data_;
};

// The eleven digit clips in the order of VoiceClips (element 10 repeats element 4), filled
// once by InitVoiceSamples.
const QList<QByteArray>& VoiceClips();
QByteArray IntroClip();
void InitVoiceSamples();

class Announcer : public QObject {
  Q_OBJECT
 public:
  static Announcer& Instance();  // lives on the main thread
  // Replaces the sound output (tests record what is played); nullptr restores the real one.
  void SetOutput(SoundOutput* output);
  // From any thread: schedules the clips and returns.
  void PlayDigitClips(int intro, const std::string& number, int gap_ms);
  // Announces the newest draw's number; an empty number does nothing.
  void AnnounceLatestDraw(const std::string& newest_number);

 private:
  Announcer();
  void Schedule(int intro, const std::string& number, int gap_ms);
  void Play(int element);
  std::unique_ptr<QtSoundOutput> real_;
  SoundOutput* output_ = nullptr;
  HandBack to_main_;  // calls from other threads back to the main thread
};

}  // namespace lq::ui
