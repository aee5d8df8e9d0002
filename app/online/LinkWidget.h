#pragma once

#include <QList>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QGridLayout;
class QGroupBox;
class QToolButton;

namespace ZEL::Design {

class ButtonMenu;
class DesignScene;
class LinkButton;

// The "Local Saves" list: the "Save and Upload" button, then one button per
// local design, newest first, two a row. A design is the scene's models
// saved under a name in the user's designs folder (see DesignFiles); its
// menu renames it, deletes it (after asking), uploads it or opens the
// user's model centre in the browser. While the model centre's page token
// is asked for, a small window (NetworkWait) lets the user stop the wait.
//
// In a parent without a layout (a side-bar section that only places it) the
// list takes the width its parent leaves right of it, and its inner box the
// width of what is visible of the list, so that no column is cut off.
class LinkWidget : public QScrollArea {
    Q_OBJECT
public:
    // scene is not owned and may be null (saving then finds no models).
    // folder: the designs folder; empty for the logged-in user's one. A
    // missing folder is created.
    LinkWidget(DesignScene* scene, QWidget* parent = nullptr, const QString& folder = QString());

    QString designsFolder() const { return folder; }
    const QList<LinkButton*>& designButtons() const { return buttons; }
    QToolButton* saveButton() const { return uploadButton; }
    QGroupBox* group() const { return groupBox; }
    ButtonMenu* menu() const { return buttonMenu; }

    // Asks a yes/no question; by default the program's message sink
    // (MessageSink::ask). Tests answer it.
    using Confirm = std::function<bool(const QString& title, const QString& text)>;
    void setConfirm(Confirm ask) { confirm = std::move(ask); }

    // Saves the scene under name from the rendered temporary pictures (the
    // chosen one becomes the design's picture) and writes its record
    // (DesignFiles::save). True only when all three are written; a failed
    // save leaves no file of its own behind and its picture among the
    // temporary ones, and adds no button. The save form calls it when the
    // user confirms and stays open, saying so, when it fails.
    bool saveDesign(const QString& name, int pictureIndex, const QString& brief,
                    const QStringList& customTags, const QList<int>& tagFlags);
    // Gives the design of button_id a new name, brief and tags. The record
    // is rewritten only when the files can move; true when all is done.
    bool renameDesign(int button_id, const QString& newName, const QString& brief,
                      const QStringList& customTags, const QList<int>& tagFlags);

    // The name of a base path as the renaming form shows it: its last part
    // up to the first ".".
    static QString shownName(const QString& basePath);
    // The model centre page of a token on the web server: the token goes
    // percent-encoded; an invalid address when the page would leave the
    // server.
    static QUrl personalCentreUrl(const QString& webBase, const QString& token);

signals:
    // A design's project file to open in the scene.
    void openDesign(const QString& projectPath);

public slots:
    void slot_show_save_dialog();
    void slot_create_mydesign_group();
    void slot_get_name(QString name);
    void slot_get_up_success(bool t);
    void slot_get_is_close(bool t);
    void slot_show_menu(int id, QString g_filename);
    void slot_cancel_model(QString g_filename, int button_id);
    void slot_modify_name(QString g_filename, int button_id);
    void slot_upload_to_cloud(QString g_filename, int button_id);
    void slot_enter_personal_center();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isDesign(int id, const QString& basePath) const;
    void addButton(const QString& pictureName);
    void arrange();
    // Takes the width the parent leaves right of the list (only when the
    // parent places its children by hand).
    void fitToParent();
    QString tempDir() const;
    void removeTempPictures() const;

    DesignScene* scene;
    QList<LinkButton*> buttons;
    ButtonMenu* buttonMenu = nullptr;
    QString folder;
    QGridLayout* grid = nullptr;
    QGroupBox* groupBox = nullptr;
    QToolButton* uploadButton = nullptr;
    QString currentName;
    bool upSuccess = false;
    bool isClose = true;
    Confirm confirm;
};

}  // namespace ZEL::Design
