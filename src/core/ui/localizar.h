// The two lookup windows every registration lookup is made of: the search
// dialog ("Localizar por", reference, search text, result slots) and the
// list picker (a table with an incremental search box).
#pragma once

#include "core/localizar.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QAction;
class QLabel;
class QMenu;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace core {

// Grid model that shows the lookup's own headings.
class ModeloLocalizar : public db::ModeloTabela {
    Q_OBJECT
public:
    ModeloLocalizar(const TabelaLista& lista, QObject* pai);
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    // The headed columns even before the first search, so an empty grid shows its headings.
    int columnCount(const QModelIndex& pai = {}) const override;
    // Money columns (the DOUBLE ones) show the settings' value mask.
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    int colunasVisiveis() const;

private:
    QStringList titulos_;
};

// Every shown column at least as wide as its heading, the last one taking
// the rest of the grid's width as the window grows; run after each load.
void ajustarColunasAosTitulos(QTableView* grade);

struct OpcoesDialogoLocalizar {
    // Searches only on Enter in the search edit and then tells this text
    // when nothing came back; empty: searches at each change of the text.
    QString naoEncontrado;
};

class DialogoLocalizar : public QDialog {
    Q_OBJECT
public:
    DialogoLocalizar(const DefinicaoBusca& def, const QString& titulo, QWidget* pai = nullptr,
                     const OpcoesDialogoLocalizar& opcoes = {});
    ~DialogoLocalizar() override;

    QComboBox* clocalizar;
    QComboBox* creferencia;
    QLineEdit* epesquisa;
    QLabel* lesc;
    QTableView* grade;
    ModeloLocalizar* modelo;
    QMenuBar* menu;

    void Pesquisar();
    // Writes the slots from the current row and closes.
    void Escolher();
    void FecharVoltar();
    int linhaAtual() const;
    // The chosen row; nullopt while nothing was chosen.
    const std::optional<QVariantMap>& escolhido() const { return escolhido_; }

    void done(int r) override;
    void reject() override;

protected:
    // A register button with its menu entry (F2) when the entry is given;
    // after the screen closes the last list is read again.
    QPushButton* adicionarCadastro(const QString& legenda, const QString& entradaMenu, std::function<void()> abrir);
    // Room beside the grid for a member's own panel.
    QVBoxLayout* lateral;
    // Called when the grid's current row changes.
    virtual void linhaMudou(int) {}

    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void abrir();
    void focarGrade();
    void cadastrar();
    void carregou();

    const DefinicaoBusca& def_;
    OpcoesDialogoLocalizar opcoes_;
    QMenu* menuAcoes_;
    std::function<void()> abrirCadastro_;
    std::function<void()> recarregar_;  // the last list opened, run again after a registration
    std::optional<QVariantMap> escolhido_;
    bool aberto_ = false;
};

struct OpcoesListaLocalizar {
    bool focoNaBusca = false;      // focus on the search box at showing (else the grid)
    bool descerParaGrade = false;  // Down in the search box moves to the grid
    bool escVoltaBusca = false;    // Esc in the grid returns to the search box
};

class ListaLocalizar : public QDialog {
    Q_OBJECT
public:
    ListaLocalizar(const DefinicaoLista& def, const QString& titulo, QWidget* pai = nullptr,
                   const OpcoesListaLocalizar& opcoes = {});

    QLineEdit* epesquisa;
    QTableView* grade;
    ModeloLocalizar* modelo;
    QMenuBar* menu;

    // The row under the cursor when the picker closed (there is no cancel);
    // nullopt on an empty list.
    std::optional<QVariantMap> escolhido() const;
    int linhaAtual() const;
    void Recarregar();

protected:
    QPushButton* adicionarCadastro(const QString& legenda, const QString& entradaMenu, std::function<void()> abrir);
    void adicionarSair(const QString& entradaMenu);
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void posicionar(int linha);

    const DefinicaoLista& def_;
    OpcoesListaLocalizar opcoes_;
    QVBoxLayout* botoes_;
    QMenu* menuAcoes_;
    QAction* cadastro_ = nullptr;
};

}  // namespace core
