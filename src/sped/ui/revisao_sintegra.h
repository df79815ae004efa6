// The Sintegra screen's review pages: "Registros" (the notes of the last
// build, the period's transport documents and the inventory) and "CFOP", and
// the list screen Tfrmlista_entrada_sintegra they print through.
#pragma once

#include "sped/revisao_sintegra.h"

#include <QDialog>
#include <QTableView>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;

namespace sped {

// A read-only list of one page's rows, whole rows selected.
class GradeRevisao : public QTableView {
    Q_OBJECT
public:
    GradeRevisao(PaginaRevisao pagina, QWidget* pai);
    void mostrar(LinhasRevisao linhas);

    const PaginaRevisao pagina;
    LinhasRevisao linhas;
    FiltroRevisao filtro;  // as the rows were last read
    QStandardItemModel* modelo;
};

// What the pages need from the Sintegra screen.
struct ContextoRevisao {
    std::function<QDate()> inicio, fim;               // the period's boxes
    std::function<QString()> textoInicial, textoFinal;  // as typed
    std::function<bool()> registro74;                 // "Registro 74" ticked
};

class PaginasRevisaoSintegra : public QWidget {
    Q_OBJECT
public:
    PaginasRevisaoSintegra(db::Conexao& conexao, ContextoRevisao contexto, QWidget* pai);

    QTabWidget *registros, *entrada50;
    GradeRevisao *gRecebidas, *gEmitidas, *gSaida, *gEntrada70, *gSaida70, *gInventario;
    QLineEdit *filtroEntrada, *filtroSaida, *totalEntrada, *totalSaida, *totalEntrada70;
    QRadioButton *cfopEntrada, *notaEntrada, *cfopSaida, *notaSaida;
    QPushButton *imprimirEntrada, *imprimirSaida, *imprimirEntrada70, *imprimirInventario;
    QList<QPushButton*> sair;  // "ESC | Sair" of each page

    // Loads the page shown ("Registros" shown or its page changed).
    void carregar();
    void filtrar(bool entrada);              // Enter in a "Filtrar:" box
    void ordenar(GradeRevisao* g, int coluna);  // a column title clicked
    void marcar(GradeRevisao* g, int linha);    // a double click
    void imprimir(bool entrada, GradeRevisao* notas);

    // The list screen; tests replace it.
    std::function<void(const PedidoListaSintegra&)> abrirLista;
    std::function<QDate()> hoje = [] { return QDate::currentDate(); };

private:
    void ler(GradeRevisao* g);
    void mostrarInventario();
    GradeRevisao* notasEntrada() const;

    db::Conexao& conexao_;
    ContextoRevisao contexto_;
};

// "NOTA DE ENTRADA | Relatórios": the three lists of the input or output notes.
class Tfrmlista_entrada_sintegra : public QDialog {
    Q_OBJECT
public:
    Tfrmlista_entrada_sintegra(PedidoListaSintegra pedido, QWidget* pai = nullptr);

    QComboBox* cbrelatorio;
    QPushButton *bvisualizar, *beditar, *bfechar;
    // Shows a prepared list; the preview window by default, tests replace it.
    std::function<void(const platform::Documento&)> mostrar;

    void visualizar();
    void editar();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    PedidoListaSintegra pedido_;
};

}  // namespace sped
