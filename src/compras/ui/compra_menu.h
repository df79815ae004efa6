// Tfrmcompra_menu, "NOTAS FISCAIS DE ENTRADA | Relação": the purchase notes of
// a period, their count and total; include, alter and delete.
#pragma once

#include "compras/nota_entrada.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QDateEdit;
class QPushButton;
class QTableWidget;

namespace compras {

class Tfrmcompra_menu : public QDialog {
    Q_OBJECT
public:
    // Without a parent the caller has to destroy the dialog; with one, Qt deletes it together with
    // the parent.
    explicit Tfrmcompra_menu(QWidget* pai = nullptr);

    QLineEdit *eemitente, *enumero;
    QDateEdit *ede, *eate;
    QTableWidget* grade;
    QLabel *lquantidade, *ltotal, *lempresa;
    QPushButton *bincluir, *balterar, *bexcluir, *brelatorios, *bimportar, *bsair, *bfiltrar;
    int vopcao_nfe = 1;

    void Filtrar();
    void Incluir();
    void Alterar();
    void Excluir();
    void Relatorios();
    void Ordenar(int coluna);
    // Hands out the screen's own list, not a copy: the reference lasts as long as the dialog, and
    // a caller that needs the notes after the list changes has to copy them.
    const QList<NotaListada>& notas() const { return notas_; }

protected:
    // Returning true keeps the event from the watched object; false lets it through.
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrar(const QList<NotaListada>& notas, bool rodape);
    void linhaMudou();
    void enterEmitente();
    FiltroNotas filtro() const;
    void abrirEntrada(const QString& codigo, bool nova);

    QList<NotaListada> notas_;
};

}  // namespace compras
