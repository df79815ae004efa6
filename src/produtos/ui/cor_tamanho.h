// Tfrmcor ("COR | Relação") and Tfrmtamanho ("TAMANHO | Relação"): one
// editable grid each; a row is written and committed as soon as it is left
// changed, and the last row is always a blank one for a new entry.
#pragma once

#include "produtos/grupos.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace produtos {

// The connections of the running program and its user.
ConexoesProduto conexoesDoPrograma();

class GradeCadastroSimples : public QDialog {
    Q_OBJECT
public:
    QTableWidget* grade;
    QPushButton* bexcluir;
    QPushButton* bfechar;

    void excluir();
    void recarregar();

protected:
    GradeCadastroSimples(const ConexoesProduto& c, const QString& titulo, const QStringList& colunas, QWidget* pai);
    // Writes row `linha` (its cells in grid order) and returns its code.
    // `lidas`: the row's cells as last loaded (the code empty for a new row)
    virtual QString gravarLinha(const QStringList& celulas, const QStringList& lidas) = 0;
    virtual bool excluirLinha(const QStringList& celulas) = 0;  // false: not confirmed
    virtual QString consulta() const = 0;

    void keyPressEvent(QKeyEvent* e) override;
    ConexoesProduto c_;

private:
    void linhaAlterada(int linha);
    void acrescentarVazia();
    QStringList celulas(int linha) const;
    QStringList lidas(int linha) const;
    bool carregando_ = false;
};

class Tfrmcor : public GradeCadastroSimples {
    Q_OBJECT
public:
    explicit Tfrmcor(const ConexoesProduto& c, QWidget* pai = nullptr);

protected:
    QString gravarLinha(const QStringList& celulas, const QStringList& lidas) override;
    bool excluirLinha(const QStringList& celulas) override;
    QString consulta() const override;
};

class Tfrmtamanho : public GradeCadastroSimples {
    Q_OBJECT
public:
    explicit Tfrmtamanho(const ConexoesProduto& c, QWidget* pai = nullptr);

protected:
    QString gravarLinha(const QStringList& celulas, const QStringList& lidas) override;
    bool excluirLinha(const QStringList& celulas) override;
    QString consulta() const override;
};

}  // namespace produtos
