#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace ZEL::Design::MyDesign {

// Asks for the name, picture, tags and brief of a local design. The
// new-design form (path: the designs folder) offers the three pictures the
// scene has just rendered into "<path>/tempDir/tempPic<i>.png"; the renaming
// form (path: the design's base path) shows the design's picture and loads
// its record "<path>.json" (brief, custom tags, checked tags).
//
// A name is refused when it holds "/", "\" or a control character, is "."
// or "..", or is the name of another project file ("<name>.tvm") of the
// designs folder; the design's own name is free in the renaming form.
class NameDialog : public QDialog {
    Q_OBJECT
public:
    class CustomDialog;

    NameDialog(QWidget* parent, const QString& path, bool newDesign);
    ~NameDialog() override;

    QString brief() const;
    QStringList customTags() const { return customTagTexts; }
    // One entry per tag button (fixed tags, then custom ones): 1 checked.
    QList<int> tagFlags() const { return flags; }
    QString acceptedName() const { return nameAccepted; }
    int pictureIndex() const { return chosenPicture; }
    void setNameText(const QString& text);
    void setBrief(const QString& text);

    // Why name cannot be used; empty when it can.
    QString nameProblem(const QString& name) const;

    // Runs when the user confirms a usable name, with the dialog's values
    // in place (acceptedName(), pictureIndex(), brief(), tags); the dialog
    // closes as accepted only when it returns true. On false it has told
    // the user why, and the dialog stays open with everything as typed.
    using Commit = std::function<bool(const NameDialog& dialog)>;
    void setCommit(Commit commit) { this->commit = std::move(commit); }

signals:
    void signal_input_name(QString name);
    void signal_add_tag(QString name);

public slots:
    void slot_input_name();
    void slot_chose_pic(int index, bool checked);
    void slot_expand_clicked();
    bool slot_judge_name(QString name);
    void slot_set_judgelabel_empty();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void addTagButton(const QString& text);
    void loadRecord();
    void openCustomDialog();

    QLineEdit* nameEdit = nullptr;
    Commit commit;
    QString nameAccepted;
    QString path;
    QTextEdit* briefEdit = nullptr;
    bool newDesign = true;
    int chosenPicture = 0;
    QList<int> flags;
    QVector<QPushButton*> pictureButtons;
    QVector<QPushButton*> tagButtons;
    QStringList customTagTexts;
    int tagCount = 0;
    bool dragging = false;
    QPoint dragOffset;

    QGridLayout* tagGrid = nullptr;
    QPushButton* moreButton = nullptr;
};

// Asks for one custom tag.
class NameDialog::CustomDialog : public QDialog {
    Q_OBJECT
public:
    explicit CustomDialog(NameDialog* nameDialog);
};

}  // namespace ZEL::Design::MyDesign
