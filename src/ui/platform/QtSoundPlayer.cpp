/*
 * Plays one WAV at a time through a single reused effect: blank or missing files are ignored, and
 * a new sound cuts off the previous one.
 */
#include "ui/platform/QtSoundPlayer.h"

#include <QFileInfo>
#include <QUrl>

namespace horvik::ui {

QtSoundPlayer::QtSoundPlayer() : m_effect(std::make_unique<QSoundEffect>()) {}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::Play(const QString& file) {
    if (file.trimmed().isEmpty() || !QFileInfo(file).isFile()) return;
    m_effect->stop();
    m_effect->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    m_effect->play();
}

}  // namespace horvik::ui
