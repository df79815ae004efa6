// The database structure update window: compares the live database with the
// reference one that the program update brought and gives the live one what
// it lacks.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QToolButton;

namespace core {

class TfrmAtualizaBanco : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAtualizaBanco(QWidget* pai = nullptr);

    // "SERVER" (main database) or "PDV" (point-of-sale database); set before showing.
    QString Tipo = QStringLiteral("NONE");
    // The pause before the comparison starts, so the window is seen first.
    int esperaMs = 1000;
    // The database administrator account of ini/com.ini.
    QString usuario, senha;

    QLabel* Panel1;
    QProgressBar* ProgressBar1;
    QLabel* StatusBar1;
    QToolButton* imgFechar;

    void ExecutarComparer();
    bool concluida() const { return concluida_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void registrar(const QString& texto);
    bool iniciado_ = false;
    bool executando_ = false;
    bool concluida_ = false;
};

}  // namespace core
