// Tfrmmemorando_menu, "MEMORANDO DE EXPORTAÇÃO | Relação": the export
// memoranda of a period (or of one number), with their documents beside the
// grid; includes, alters, deletes and prints them.
#pragma once

#include "fiscal/memorando.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace fiscal {

class Tfrmmemorando_menu : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmmemorando_menu(QWidget* pai = nullptr);

    QLineEdit *edata1, *edata2, *ememorando;
    QTableWidget* grid;
    QLabel* informacoes;
    QPushButton *bincluir, *balterar, *bexcluir, *bimprimir, *bfiltrar, *bfechar;
    int vopcao = 0;

    void BfiltrarClick();
    void bincluirClick();
    void balterarClick();
    void bexcluirClick();
    void bimprimirClick();
    const std::vector<Memorando>& memorandos() const { return lista_; }

private:
    void mostrarLista(const QString& manter = {});
    void mostrarInformacoes();
    const Memorando* atual() const;
    void abrirEntrada(int opcao);

    std::vector<Memorando> lista_;
    QDate de_, ate_;
    QString numero_;
};

}  // namespace fiscal
