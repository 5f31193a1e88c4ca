/*
 * Puts up a folder dialog and runs the conversion handed in as a callback, acting as that
 * callback's progress display. Browsing or typing changes the box alone; the model gets the folder
 * when the conversion starts. ConvertNow calls the callback directly, so the normal event loop
 * stands still until it returns, and Show and Step let pending events through meanwhile so that
 * the window still paints.
 */
#include "ui/interchange/ConversionWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace horvik::ui {

ConversionWindow::ConversionWindow(TConvFrm& model, Convert convert, QWidget* parent)
    : QDialog(parent), m_model(model), m_convert(std::move(convert)) {
    setObjectName(QStringLiteral("TConvFrm"));
    setWindowTitle(QString::fromLatin1(kConversionCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromLatin1(kConversionFolderLabel), this));
    auto* folderRow = new QHBoxLayout;
    m_folder = new QLineEdit(m_model.Folder(), this);
    m_folder->setObjectName(QStringLiteral("folder"));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("browse"));
    folderRow->addWidget(m_folder);
    folderRow->addWidget(browse);
    layout->addLayout(folderRow);
    m_text = new QLabel(QString::fromLatin1(kConversionProgressLabel), this);
    m_text->setObjectName(QStringLiteral("progressText"));
    layout->addWidget(m_text);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progress"));
    m_bar->setValue(0);
    layout->addWidget(m_bar);
    auto* buttons = new QHBoxLayout;
    auto* convertNow = new QPushButton(QString::fromLatin1(kConvertNowCaption), this);
    convertNow->setObjectName(QStringLiteral("convertNow"));
    convertNow->setDefault(true);
    auto* cancel = new QPushButton(QString::fromLatin1(kConversionCancelCaption), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addStretch();
    buttons->addWidget(convertNow);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this, &ConversionWindow::ChooseFolder);
    connect(convertNow, &QPushButton::clicked, this, &ConversionWindow::ConvertNow);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ConversionWindow::ChooseFolder() {
    const QString chosen =
        QFileDialog::getExistingDirectory(this, QString::fromLatin1(kConversionFolderDialog), m_folder->text());
    // Cancelling gives an empty string and leaves the box as it was. The folder dialog returns a
    // path without a closing separator, so one is added: on Windows C:/Data becomes C:\Data\.
    if (!chosen.isEmpty()) m_folder->setText(QDir::toNativeSeparators(chosen) + QDir::separator());
}

void ConversionWindow::ConvertNow() {
    m_model.SetFolder(m_folder->text().trimmed());
    // Progress calls pump events during the run, so the window is disabled first to keep its
    // buttons from starting a second conversion.
    setEnabled(false);
    m_convert(m_model, *this);
    accept();
}

void ConversionWindow::Show(const QString&, const QString& text, int maximum) {
    m_text->setText(text);
    // Qt shows a busy bar without a percentage when both ends of the range are 0, which is what a
    // maximum of 0 gives.
    m_bar->setRange(0, maximum);
    m_bar->setValue(0);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ConversionWindow::Step(int position, const QString& text) {
    // An empty text keeps the one already shown, so a caller can move the bar alone.
    if (!text.isEmpty()) m_text->setText(text);
    m_bar->setValue(position);
    // Repaint now and then, not for every old record.
    if (position % 64 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ConversionWindow::End() { m_bar->setValue(m_bar->maximum()); }

}  // namespace horvik::ui
