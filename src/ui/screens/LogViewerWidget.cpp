/*
 * Builds the log window and copies the state of its model into the widgets. A choice in a box, a
 * selected row or a timer tick first changes the model, and then ShowEntries or ShowDetails
 * redraws from it, so the widgets hold no state of their own. m_showing blocks the handlers while
 * ShowEntries sets the widgets, since those calls raise the same signals as the user does.
 */
#include "ui/screens/LogViewerWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace horvik::ui {

LogViewerWidget::LogViewerWidget(std::unique_ptr<TChgLogForm> model, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)) {
    setObjectName(QStringLiteral("TChgLogForm"));
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    m_files = new QComboBox(this);
    m_files->setObjectName(QStringLiteral("FileBox"));
    m_files->addItems(m_model->FileItems());
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("TypeBox"));
    m_types->addItems(TChgLogForm::TypeItems());
    boxes->addWidget(m_files);
    boxes->addWidget(m_types);
    boxes->addStretch();
    layout->addLayout(boxes);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("LogList"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows = new QStandardItemModel(this);
    m_list->setModel(m_rows);
    m_list->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_list, 3);
    m_details = new QPlainTextEdit(this);
    m_details->setObjectName(QStringLiteral("Details"));
    m_details->setReadOnly(true);
    layout->addWidget(m_details, 1);

    connect(m_files, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (m_showing) return;
        m_model->SelectFile(item);
        ShowEntries();
    });
    connect(m_types, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (m_showing) return;
        m_model->SelectType(item);
        ShowEntries();
    });
    // Connected after setModel, because that call gives the table the selection model used here.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& index) {
        if (m_showing) return;
        m_model->SelectRow(index.row());
        ShowDetails();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works only while the focus is in this widget or one of its children, so it does not
    // act for other windows.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &LogViewerWidget::closeRequested);
    m_refresh = new QTimer(this);
    m_refresh->setInterval(TChgLogForm::kRefreshSeconds * 1000);
    connect(m_refresh, &QTimer::timeout, this, [this] {
        m_model->Refresh();
        ShowEntries();
    });
    // The constructor fills the boxes but not the entries; those appear with the first
    // ShowEntries, called from outside or by this timer.
    m_refresh->start();
}

LogViewerWidget::~LogViewerWidget() = default;

void LogViewerWidget::ShowEntries() {
    m_showing = true;
    m_files->setCurrentIndex(m_model->FileItem());
    m_types->setCurrentIndex(m_model->TypeItem());
    m_rows->clear();
    // clear() has removed the header labels along with the rows, so they are set again each time.
    m_rows->setHorizontalHeaderLabels(TChgLogForm::Columns());
    for (int row = 0; row < static_cast<int>(m_model->Entries().size()); ++row) {
        QList<QStandardItem*> items;
        for (const QString& text : m_model->RowTexts(row)) items << new QStandardItem(text);
        m_rows->appendRow(items);
    }
    m_list->resizeColumnsToContents();
    // A negative current row means that none is selected.
    if (m_model->CurrentRow() >= 0) m_list->selectRow(m_model->CurrentRow());
    m_showing = false;
    // The row handler was blocked during the fill, so the details have to be brought up to date
    // here.
    ShowDetails();
}

void LogViewerWidget::ShowDetails() {
    const int row = m_model->CurrentRow();
    m_details->setPlainText(row >= 0 ? m_model->DetailLines(row).join(QLatin1Char('\n')) : QString());
}

}  // namespace horvik::ui
