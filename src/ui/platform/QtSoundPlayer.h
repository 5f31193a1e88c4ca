#pragma once

#include "timeclock/Punch.h"

#include <QObject>
#include <QSoundEffect>

#include <memory>

namespace horvik::ui {

// Plays the location's WAV files. A missing file or audio device stays silent: a time clock without
// speakers must punch as well as one with them.
class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    void Play(const QString& file) override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

}  // namespace horvik::ui
