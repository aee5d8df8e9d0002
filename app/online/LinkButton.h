#pragma once

#include <QString>
#include <QToolButton>

namespace ZEL::Design {

// One local design in the designs list: its picture with its name under it.
// A left press opens the design, a right press asks for its menu; a press
// never makes a click.
class LinkButton : public QToolButton {
    Q_OBJECT
public:
    // pictureName: the design name + ".png" inside folder. The picture is
    // decoded at icon size when the button is first painted (in view).
    LinkButton(const QString& folder, const QString& pictureName, int id,
               QWidget* parent = nullptr);

    int id() const { return buttonId; }
    void setId(int id) { buttonId = id; }
    QString pictureName() const { return picture; }
    void setPictureName(const QString& name);
    // The design name: the picture's name without ".png".
    QString designName() const;
    QString basePath() const;
    // The extra upload fields ("&cate_id=0&description=..."); empty for a
    // button built from the folder.
    QString fields() const { return fieldText; }
    void setFields(const QString& fields) { fieldText = fields; }
    // The brief as the user typed it, which also sets the field string
    // from it. A button built from the folder knows no brief (hasBrief()
    // false): its record holds it.
    void setBrief(const QString& brief);
    QString brief() const { return briefText; }
    bool hasBrief() const { return briefKnown; }

    // Decodes the picture again (after it changed on disk).
    void reloadIcon();

signals:
    void signal_show_menu(int id, QString g_filename);
    // The design's project file, to open in the scene.
    void signal_open(QString projectPath);

public slots:
    void slot_down_load_model();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString folder;
    QString picture;
    QString fieldText;
    QString briefText;
    bool briefKnown = false;
    int buttonId = 0;
    bool iconLoaded = false;
};

}  // namespace ZEL::Design
