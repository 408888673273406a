// The stored keyboard shortcuts (settings group "shortcuts", one value per
// command text) and their editor.
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "Preferences/SettingsFile.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"

namespace {

// One group shared by SaveShortcuts, export and import, so all three read and write the same keys.
const QString kGroup = QStringLiteral("shortcuts");

// As at load: a value that is not a key sequence gives the empty one.
QKeySequence StoredSequence(const QSettings& settings, const QString& text)
{
    // A missing key gives an invalid variant, which also yields the empty sequence.
    return settings.value(text).value<QKeySequence>();
}

// PortableText gives the same text on every platform; it is used for the tree, the edit and
// nothing stored.
QString Portable(const QKeySequence& s) { return s.toString(QKeySequence::PortableText); }

}  // namespace

void SirelMain::SaveShortcuts()
{
    SettingsStoreGuard();
    ProgramSettings settings;
    settings.beginGroup(kGroup);
    // Keyed by the action's text: two actions with the same text share one key, and the one
    // written last wins.
    for (QAction* action : shortcutActions) settings.setValue(action->text(), action->shortcut());
    settings.endGroup();
    MainInfoPopup(tr("Keyboard Shortcuts saved"), 1);
}

// ---------------------------------------------------------------- editor

ShortcutSettings::ShortcutSettings(const QList<QAction*>& actions, QWidget* parent) : QDialog(parent)
{
    // Builds the widgets first, since everything below uses ui.
    SetupForm();
    m_actions = actions;
    for (QAction* action : actions) {
        m_texts.push_back(action->text());
        m_shortcuts.push_back(action->shortcut());
        auto* row = new QTreeWidgetItem(ui.commandList);
        // One ShortcutItem per action, owned by the dialog and freed in the destructor; the row
        // holds its raw pointer under UserRole, and the item points back at its row.
        auto* item = new ShortcutItem{action, action->shortcut(), row};
        m_items.push_back(item);
        row->setText(1, action->text());
        // Column 0 holds the shortcut and column 1 the label, matching the header order.
        row->setText(0, Portable(action->shortcut()));
        row->setData(0, Qt::UserRole, QVariant::fromValue(item));
    }
    // The filter takes the keys typed into the shortcut edit, so the edit never receives the typed
    // characters directly.
    ui.shortcutEdit->installEventFilter(this);
    connect(ui.removeButton, &QToolButton::clicked, this, &ShortcutSettings::removeKeySequence);
    connect(ui.exportButton, &QPushButton::clicked, this, &ShortcutSettings::exportAction);
    connect(ui.importButton, &QPushButton::clicked, this, &ShortcutSettings::importAction);
    connect(ui.filterEdit, &QLineEdit::textChanged, this, &ShortcutSettings::filterChanged);
    connect(ui.commandList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { commandChanged(current); });
    // Every text change of the edit, whether from a key or from code, reaches keyChanged.
    connect(ui.shortcutEdit, &QLineEdit::textChanged, this, &ShortcutSettings::keyChanged);
    // No row is current yet, so this clears the edit and disables the key sequence group until one
    // is chosen.
    commandChanged(nullptr);
}

// ShortcutItems are not QObjects, so the tree does not free them.
ShortcutSettings::~ShortcutSettings() { qDeleteAll(m_items); }

void ShortcutSettings::SetupForm()
{
    setObjectName(QStringLiteral("ShortcutSettingsui"));
    resize(400, 554);
    // Translated in the form's context, not the class's.
    auto tr = [](const char* text) { return QCoreApplication::translate("ShortcutSettingsui", text); };
    setWindowTitle(tr("Dialog"));
    auto* layout = new QVBoxLayout(this);

    ui.groupBox = new QGroupBox(tr("Keyboard Shortcuts"), this);
    auto* listLayout = new QVBoxLayout(ui.groupBox);
    auto* filterRow = new QHBoxLayout;
    ui.filterLabel = new QLabel(tr("Filter:"), ui.groupBox);
    ui.filterLabel->setObjectName(QStringLiteral("filterLabel"));
    ui.filterEdit = new QLineEdit(ui.groupBox);
    ui.filterEdit->setObjectName(QStringLiteral("filterEdit"));
    filterRow->addWidget(ui.filterLabel);
    filterRow->addWidget(ui.filterEdit);
    listLayout->addLayout(filterRow);
    ui.commandList = new QTreeWidget(ui.groupBox);
    ui.commandList->setObjectName(QStringLiteral("commandList"));
    ui.commandList->setColumnCount(2);
    ui.commandList->setHeaderLabels(QStringList{tr("Shortcut"), tr("Label")});
    ui.commandList->setRootIsDecorated(false);
    ui.commandList->setUniformRowHeights(true);
    // Sorting off keeps the rows in the order of the actions passed in.
    ui.commandList->setSortingEnabled(false);
    listLayout->addWidget(ui.commandList);
    auto* buttonRow = new QHBoxLayout;
    ui.defaultButton = new QPushButton(tr("Defaults"), ui.groupBox);
    ui.defaultButton->setObjectName(QStringLiteral("defaultButton"));
    ui.defaultButton->setEnabled(false);
    ui.importButton = new QPushButton(tr("Import..."), ui.groupBox);
    ui.importButton->setObjectName(QStringLiteral("importButton"));
    ui.exportButton = new QPushButton(tr("Export..."), ui.groupBox);
    ui.exportButton->setObjectName(QStringLiteral("exportButton"));
    buttonRow->addWidget(ui.defaultButton);
    buttonRow->addStretch();
    buttonRow->addWidget(ui.importButton);
    buttonRow->addWidget(ui.exportButton);
    listLayout->addLayout(buttonRow);
    layout->addWidget(ui.groupBox);

    ui.seqGrp = new QGroupBox(tr("Key Sequence"), this);
    ui.seqGrp->setObjectName(QStringLiteral("seqGrp"));
    auto* seqLayout = new QVBoxLayout(ui.seqGrp);
    auto* keyRow = new QHBoxLayout;
    ui.label_2 = new QLabel(tr("Shortcut:"), ui.seqGrp);
    ui.label_2->setObjectName(QStringLiteral("label_2"));
    ui.shortcutEdit = new QLineEdit(ui.seqGrp);
    ui.shortcutEdit->setObjectName(QStringLiteral("shortcutEdit"));
    ui.resetButton = new QToolButton(ui.seqGrp);
    ui.resetButton->setObjectName(QStringLiteral("resetButton"));
    ui.resetButton->setIcon(QIcon(QStringLiteral(":/SirelMain/0Data/reset.png")));
    ui.resetButton->setToolTip(tr("Reset"));
    ui.resetButton->setEnabled(false);
    ui.removeButton = new QToolButton(ui.seqGrp);
    ui.removeButton->setObjectName(QStringLiteral("removeButton"));
    ui.removeButton->setIcon(QIcon(QStringLiteral(":/SirelMain/0Data/clear.png")));
    ui.removeButton->setToolTip(tr("Remove"));
    keyRow->addWidget(ui.label_2);
    keyRow->addWidget(ui.shortcutEdit);
    keyRow->addWidget(ui.resetButton);
    keyRow->addWidget(ui.removeButton);
    seqLayout->addLayout(keyRow);
    ui.infoLabel = new QLabel(ui.seqGrp);
    ui.infoLabel->setObjectName(QStringLiteral("infoLabel"));
    ui.infoLabel->setTextFormat(Qt::RichText);
    seqLayout->addWidget(ui.infoLabel);
    layout->addWidget(ui.seqGrp);

    ui.buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    ui.buttonBox->setObjectName(QStringLiteral("buttonBox"));
    // Connected to the overridden accept, which copies the edited sequences to the actions.
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &ShortcutSettings::accept);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &ShortcutSettings::reject);
    layout->addWidget(ui.buttonBox);
}

void ShortcutSettings::ShowCurrentSequence()
{
    QTreeWidgetItem* row = ui.commandList->currentItem();
    auto* item = row ? row->data(0, Qt::UserRole).value<ShortcutItem*>() : nullptr;
    // m_fresh marks the coming text change as made by code, so keyChanged stores it without a
    // conflict question.
    m_fresh = true;
    m_keyCount = 0;
    if (item) {
        // The shown sequence's keys, at most four, fill the buffer, so typing extends it: with
        // Ctrl+S shown, pressing K gives Ctrl+S, K.
        for (int i = 0; i < item->sequence.count() && i < 4; ++i) m_keys[m_keyCount++] = item->sequence[uint(i)];
        ui.shortcutEdit->setText(Portable(item->sequence));
    }
    // Whether or not the text changed, the next key the user types is checked.
    m_fresh = false;
}

void ShortcutSettings::commandChanged(QTreeWidgetItem* current)
{
    auto* item = current ? current->data(0, Qt::UserRole).value<ShortcutItem*>() : nullptr;
    // No row, or a row without an item, leaves nothing to edit.
    if (!item) {
        ui.shortcutEdit->setText(QString());
        ui.seqGrp->setEnabled(false);
        return;
    }
    ui.seqGrp->setEnabled(true);
    ShowCurrentSequence();
}

bool ShortcutSettings::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other watched objects go on unchanged.
    if (watched != ui.shortcutEdit) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = key->key();
        const bool modifierAlone =
            code == Qt::Key_Shift || code == Qt::Key_Control || code == Qt::Key_Meta || code == Qt::Key_Alt;
        // A modifier pressed alone does not count, and once four keys are in, further presses are
        // swallowed but change nothing.
        if (m_keyCount < 4 && !modifierAlone && code != 0 && code != Qt::Key_unknown) {
            int combined = code;
            const Qt::KeyboardModifiers mods = key->modifiers();
            const QString text = key->text();
            // A shifted punctuation or digit key is the character it gives.
            const bool keepShift =
                text.isEmpty() || !text.at(0).isPrint() || text.at(0).isLetter() || text.at(0).isSpace();
            if ((mods & Qt::ShiftModifier) && keepShift) combined |= Qt::SHIFT;
            if (mods & Qt::ControlModifier) combined |= Qt::CTRL;
            if (mods & Qt::AltModifier) combined |= Qt::ALT;
            if (mods & Qt::MetaModifier) combined |= Qt::META;
            m_keys[m_keyCount++] = combined;
            // Unused slots are 0, so the sequence has exactly m_keyCount keys.
            const QKeySequence typed(m_keyCount > 0 ? m_keys[0] : 0, m_keyCount > 1 ? m_keys[1] : 0,
                                     m_keyCount > 2 ? m_keys[2] : 0, m_keyCount > 3 ? m_keys[3] : 0);
            // Setting the text sends textChanged into keyChanged, which checks and stores the
            // sequence.
            ui.shortcutEdit->setText(Portable(typed));
        }
        // Swallowed, so the line edit never inserts the typed characters itself.
        event->accept();
        return true;
    }
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::KeyRelease:
        // Accepted, so no command's shortcut fires while keys are typed here.
        event->accept();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

bool ShortcutSettings::ConflictCheck(const QKeySequence& sequence)
{
    for (ShortcutItem* other : m_items) {
        // Compared with every item, the current one included.
        if (other->sequence != sequence) continue;
        const QString text = tr("This shortcut is already linked to ") + QLatin1Char('"') + other->action->text() +
                             QStringLiteral("\"\n") + tr(" Overwrite it?");
        const QMessageBox::StandardButton answer =
            ModalScript::Question(this, tr("Key already defined"), text, QString(),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) return false;
        // Each matching item is cleared as soon as its overwrite is confirmed.
        other->sequence = QKeySequence();
        other->item->setText(0, QString());
    }
    return true;
}

void ShortcutSettings::keyChanged()
{
    QTreeWidgetItem* row = ui.commandList->currentItem();
    auto* item = row ? row->data(0, Qt::UserRole).value<ShortcutItem*>() : nullptr;
    if (!item) return;
    // Built from the key buffer, not parsed from the edit's text.
    const QKeySequence typed(m_keyCount > 0 ? m_keys[0] : 0, m_keyCount > 1 ? m_keys[1] : 0,
                             m_keyCount > 2 ? m_keys[2] : 0, m_keyCount > 3 ? m_keys[3] : 0);
    // A change made by code is stored without asking; only typed keys are checked against the
    // others.
    if (m_fresh) {
        m_fresh = false;
    } else if (!ConflictCheck(typed)) {
        // Overwrite refused: the item keeps its previous sequence.
        return;
    }
    item->sequence = typed;
    item->item->setText(0, Portable(typed));
}

void ShortcutSettings::removeKeySequence()
{
    // Marked fresh so that clearing stores the empty sequence without a conflict question; an edit
    // that is already empty sends no change, and nothing is stored.
    m_fresh = true;
    m_keyCount = 0;
    ui.shortcutEdit->clear();
    m_fresh = false;
}

void ShortcutSettings::filterChanged(const QString& f)
{
    // Recursive so nested rows work; a leaf shows when the filter is empty or any column contains
    // it, ignoring case.
    std::function<bool(QTreeWidgetItem*)> filter = [&](QTreeWidgetItem* row) {
        if (row->childCount() == 0) {
            bool shown = f.isEmpty();
            for (int c = 0; !shown && c < row->columnCount(); ++c)
                shown = row->text(c).contains(f, Qt::CaseInsensitive);
            row->setHidden(!shown);
            return shown;
        }
        bool any = false;
        // filter is called before the or, so every child is visited and shown or hidden, even
        // after a match.
        for (int i = 0; i < row->childCount(); ++i) any = filter(row->child(i)) || any;
        // A parent stays visible only while some child does.
        row->setHidden(!any);
        return any;
    };
    for (int i = 0; i < ui.commandList->topLevelItemCount(); ++i) filter(ui.commandList->topLevelItem(i));
}

void ShortcutSettings::exportAction()
{
    SettingsStoreGuard();
    ProgramSettings settings;
    settings.beginGroup(kGroup);
    // Writes the edited sequences, not the actions' current shortcuts, under the same keys
    // SaveShortcuts uses.
    for (const ShortcutItem* item : m_items) settings.setValue(item->action->text(), item->sequence);
    settings.endGroup();
}

void ShortcutSettings::importAction()
{
    SettingsStoreGuard();
    ProgramSettings settings;
    settings.beginGroup(kGroup);
    for (ShortcutItem* item : m_items) {
        // Every item is overwritten, and a command with no stored value gets the empty sequence.
        item->sequence = StoredSequence(settings, item->action->text());
        item->item->setText(0, Portable(item->sequence));
    }
    settings.endGroup();
    // Reloads the current row's keys into the buffer and the edit without conflict questions.
    ShowCurrentSequence();
}

void ShortcutSettings::accept()
{
    // Only OK applies the sequences; the editing above changes the items and rows, never the
    // actions.
    for (const ShortcutItem* item : m_items) item->action->setShortcut(item->sequence);
    QDialog::accept();
}
