#pragma once

#include <QKeySequence>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <memory>

class QMenu;
class QToolButton;

namespace ZEL {

class CornerPopupWidget;

// Tool-bar button with a small corner triangle that opens a menu of
// alternatives. Pressing the main part, or choosing a menu entry, emits
// triggered() with the entry's text; with follow selection on, a chosen entry
// becomes the main part's entry.
class PopupToolButton : public QWidget {
    Q_OBJECT

public:
    // texts and icons: one icon path per entry. The first entry is the main
    // part's entry at the start.
    PopupToolButton(QWidget* parent, QStringList texts, QStringList icons, bool followSelection,
                    QSize size, int cornerSize);
    ~PopupToolButton() override;

    QString currentText() const { return currentEntryText; }
    QToolButton* mainButton() const { return button; }
    QMenu* menu() const { return entryMenu.get(); }
    CornerPopupWidget* corner() const { return cornerPopup; }

signals:
    void triggered(QString text);

public slots:
    // Enables or disables both the main part and the corner.
    void setEnabled(bool t);
    void setCheckable(bool t);
    void setChecked(bool t);
    void setShortcut(QKeySequence keySequence);

private:
    QStringList entryTexts;
    QStringList iconPaths;
    std::unique_ptr<QMenu> entryMenu;
    QToolButton* button = nullptr;
    QString currentEntryText;
    bool followsSelection = false;
    CornerPopupWidget* cornerPopup = nullptr;
};

}  // namespace ZEL
