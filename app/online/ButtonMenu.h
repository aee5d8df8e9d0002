#pragma once

#include <QMenu>
#include <QString>

class QAction;

namespace ZEL::Design {

// The context menu of a local design: rename, delete, upload, and the
// user's model centre. It remembers the design it was opened for.
class ButtonMenu : public QMenu {
    Q_OBJECT
public:
    explicit ButtonMenu(QWidget* parent = nullptr);

    void setTarget(const QString& basePath, int buttonId);
    QString targetPath() const { return filename; }
    int targetId() const { return id; }

signals:
    void signal_modify_name(QString filename, int button_id);
    void signal_upload_to_cloud(QString filename, int button_id);
    void signal_cancel_model(QString filename, int button_id);
    void signal_enter_personal_center();

public slots:
    void slot_operate_menu(QAction* a);

private:
    QString filename;
    int id = -1;
};

}  // namespace ZEL::Design
