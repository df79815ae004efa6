// The borderless grid screen the region, city, CNAE and sector tables are
// kept on: rows typed straight into the grid, each posted when the grid
// leaves it.
#pragma once

#include "cadastros/regioes_cidades.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QAction;
class QTableWidget;

namespace cadastros {

class GradeApoio : public QDialog {
    Q_OBJECT
public:
    struct Opcoes {
        TabelaApoio tabela;
        QString titulo;
        QStringList cabecalhos;
        bool localizar = false;    // the "LOCALIZAR :" box on the name column
        bool excluir = false;      // "F4 | Excluir"
        QString perguntaExcluir;   // empty: no question
        QString grupoControles;    // user-control group, empty for none
    };
    GradeApoio(const Opcoes& opcoes, QWidget* pai);
    // A table another subsystem keeps: its rows, post and delete (refusals as
    // ErroCadastro), a close button when `sair` is given. The code is typed
    // on a new row, and a refused row stays as typed.
    struct Fonte {
        std::function<QList<LinhaApoio>()> ler;
        std::function<void(const LinhaApoio& linha, const LinhaApoio* lida)> gravar;
        std::function<void(const LinhaApoio& linha)> excluir;
        QString sair;
    };
    GradeApoio(const Opcoes& opcoes, Fonte fonte, QWidget* pai);

    QLabel* titulo;
    QLineEdit* elocalizar = nullptr;
    QTableWidget* grade;
    QPushButton* bexcluir = nullptr;
    QPushButton* bsair = nullptr;
    QAction* Excluir1 = nullptr;

    void carregar();
    // Posts the row if it was typed in; false when it was refused or failed.
    bool gravarLinha(int linha);
    void excluir();
    void localizar(const QString& texto);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    LinhaApoio linhaDaGrade(int linha) const;
    void acrescentarLinha();
    void proximaCelula();
    void linhaMudou(int atual, int anterior);

    // The code a grid row was read or last saved under; empty for a new row.
    QString codigoLido(int linha) const;

    Opcoes opcoes_;
    Fonte fonte_;
    QSet<int> alteradas_;
    QHash<QString, LinhaApoio> lidas_;  // the rows as read, by code
    bool carregando_ = false;
    bool voltando_ = false;
    bool direitosAplicados_ = false;
    QPoint arrasto_;
};

}  // namespace cadastros
