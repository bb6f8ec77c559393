#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;
class Workspace;

namespace Ui {
class LanguageDialog;
}

// The language window: lists the languages found at start with their flags
// and translators, and on a new choice stores it and starts the restart
// step. The caller ends the program when RestartRequested() is true.
class LanguageDialog : public QDialog {
    Q_OBJECT
public:
    explicit LanguageDialog(Workspace &workspace, QWidget *parent = nullptr);
    ~LanguageDialog() override;

    // True once a new language was stored and the restart step launched.
    bool RestartRequested() const { return m_restartRequested; }

    // Asked once the restart is confirmed, before anything is stored; false
    // stops the restart and leaves everything as it was.
    using RestartCheck = std::function<bool()>;
    void SetRestartCheck(RestartCheck check) { m_restartCheck = std::move(check); }

    // Starts the written restart script; tests replace it (an empty
    // launcher restores the real one). Returns false when nothing started.
    using ScriptLauncher = std::function<bool(const QString &scriptPath, const QString &folder)>;
    static void SetScriptLauncher(ScriptLauncher launcher);

public Q_SLOTS:
    void onLanguageComboChanged();
    void onOkButtonClicked();
    void onContributeLinkClicked();
    void onCopyActionTriggered();
    void onSelectAllActionTriggered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetUp();
    // The list item chosen: a language file's name, or "English".
    QString ChosenLanguage() const;
    QString TranslationPage() const;

    std::unique_ptr<Ui::LanguageDialog> ui;
    QPushButton *cancelButton = nullptr;
    Workspace &m_workspace;
    QString m_rememberedLanguage;
    bool m_restartRequested = false;
    RestartCheck m_restartCheck;
};
