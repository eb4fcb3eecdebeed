/*
 * Runs the voice player under Qt Test. RecordingOutput takes the place of the sound device and
 * logs each WAV passed to PlaySoundData with the milliseconds since its timer started, so the
 * tests can check which clips Announcer plays, in what order and how far apart. Announcer is
 * reached through Instance(), so every test hands it a local output and sets it back to nullptr
 * before that output is destroyed. The built-in samples must be loaded once by InitVoiceSamples
 * before any test reads VoiceClips or IntroClip.
 */
#include "ui/voice/voice_player.h"

#include <QElapsedTimer>
#include <QTest>

#include "core/draws/voice_announcement.h"

using namespace lq;
using namespace lq::ui;

namespace {
class RecordingOutput : public SoundOutput {
 public:
  // Always reports success, so the announcer sees every clip as accepted and goes on to the next
  // one.
  bool PlaySoundData(const QByteArray& wav) override {
    played.push_back({timer.elapsed(), wav});
    return true;
  }
  struct Played {
    qint64 at;
    QByteArray wav;
  };
  QList<Played> played;
  QElapsedTimer timer;
};
}  // namespace

class VoicePlayerTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { InitVoiceSamples(); }

  void builtInClipsHaveTheirExactForm() {
    // Data-chunk byte counts for each clip; each whole clip is its count plus a 44-byte header, as
    // checked below.
    const int sizes[kVoiceClipCount] = {11034, 12046, 9886,  10992, 10166, 11834,
                                        13196, 9394,  10210, 10992, 13166};
    QCOMPARE(VoiceClips().size(), kVoiceClipCount);
    for (int i = 0; i < kVoiceClipCount; ++i) {
      const QByteArray& clip = VoiceClips()[i];
      const WavInfo info =
          ReadWavHeader(std::string_view(clip.constData(), static_cast<std::size_t>(clip.size())));
      QVERIFY2(info.valid, qPrintable(QString::number(i + 1)));
      QCOMPARE(info.channels, 2);
      QCOMPARE(info.sample_rate, 16000);
      QCOMPARE(info.bits, 8);
      QCOMPARE(info.block_align, 2);
      // 16000 samples × 2 channels × 1 byte gives 32000 bytes per second, and 2 channels × 1 byte
      // gives a block of 2.
      QCOMPARE(info.byte_rate, 32000);
      QCOMPARE(static_cast<int>(info.data_size), sizes[i]);
      QCOMPARE(clip.size(), sizes[i] + 44);
    }
    // Clips 10 and 4 hold identical bytes.
    QCOMPARE(VoiceClips()[9], VoiceClips()[3]);
    const QByteArray intro = IntroClip();
    const WavInfo info =
        ReadWavHeader(std::string_view(intro.constData(), static_cast<std::size_t>(intro.size())));
    QVERIFY(info.valid);
    QCOMPARE(info.channels, 2);
    QCOMPARE(info.sample_rate, 44100);
    QCOMPARE(info.bits, 16);
    QCOMPARE(info.block_align, 4);
    // 44100 samples × 4-byte blocks (2 channels × 16 bits) gives 176400.
    QCOMPARE(info.byte_rate, 176400);
    QCOMPARE(intro.size(), 110044);
  }

  void announcementReturnsAtOnceAndPlaysInOrder() {
    RecordingOutput out;
    Announcer::Instance().SetOutput(&out);
    // The timer starts before the call, so each recorded time is measured from the moment the
    // announcement was asked for.
    out.timer.start();
    Announcer::Instance().AnnounceLatestDraw("30521");
    // The caller is not held for the three seconds: the later clips are still to come.
    QVERIFY(out.played.size() < 6);
    QTRY_COMPARE_WITH_TIMEOUT(out.played.size(), 6, 60000);
    QCOMPARE(out.played[0].wav, IntroClip());
    // Clip numbers for "30521": digit 0 plays clip 11 and the rest play their own number, and
    // VoiceClips is indexed by number − 1.
    const int elements[] = {3, 11, 5, 2, 1};
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(out.played[i + 1].wav, VoiceClips()[elements[i] - 1]);
      // Each digit must come at least 1000 + 500·i ms after the intro, less 20 ms of slack; for
      // example, the third digit (i = 2) must come at 1980 ms or later.
      QVERIFY(out.played[i + 1].at - out.played[0].at >= 1000 + 500 * i - 20);
    }
    Announcer::Instance().SetOutput(nullptr);
  }

  void emptyNumberPlaysNothing() {
    RecordingOutput out;
    Announcer::Instance().SetOutput(&out);
    Announcer::Instance().AnnounceLatestDraw("");
    // The intro would be planned at 0 ms, so 100 ms is long enough for any clip to have been
    // recorded.
    QTest::qWait(100);
    QVERIFY(out.played.isEmpty());
    Announcer::Instance().SetOutput(nullptr);
  }

  void realOutputWithoutDeviceIsSilent() {
    QtSoundOutput output;
    output.PlaySoundData(VoiceClips()[0]);  // no crash whether or not a device exists
    // Bytes without a WAV header make PlaySoundData refuse the data and return false.
    QVERIFY(!output.PlaySoundData(QByteArray("not a wav")));
  }
};

QTEST_MAIN(VoicePlayerTest)
#include "voice_player_test.moc"
