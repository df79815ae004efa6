// TfrmOrcamento_Abrir, "Oçamentos feitos no PDV": the quotes the point-of-sale
// program records, re-read every 10 seconds until "F2 | Imprimir" stops the
// refresh for as long as the list stays open and prints the chosen quote.
#pragma once

#include "orcamentos/pdv.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QTableWidget;

namespace orcamentos {

// The refresh's clock. The screen starts it when shown and stops it; a test
// hands its own and ticks it by hand.
class RelogioPdv {
public:
    virtual ~RelogioPdv() = default;
    virtual void iniciar(int milissegundos, std::function<void()> aoTique) = 0;
    virtual void parar() = 0;
    virtual bool ativo() const = 0;
};
// A QTimer of the main thread.
std::unique_ptr<RelogioPdv> relogioDaTela();

class TfrmOrcamento_Abrir : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIntervalo = 10000;

    // Without a clock the screen makes its own QTimer.
    explicit TfrmOrcamento_Abrir(QWidget* pai = nullptr, std::unique_ptr<RelogioPdv> relogio = {});

    QTableWidget* grade;
    QPushButton *bimprimir, *bsair;

    // a tick: the list read again, the cursor kept on the same quote
    void reler();
    // "F2 | Imprimir": the refresh stopped for good, the chosen quote's items
    // and instalments read and the quote printed through the quote print
    // screen (Tfrmorcamento_impressao), in the model the user picks there.
    void imprimir();

    const std::vector<OrcamentoPdv>& lista() const { return lista_; }
    const std::vector<ItemOrcamentoPdv>& itens() const { return itens_; }
    const std::vector<Parcela>& parcelas() const { return parcelas_; }
    bool atualizando() const;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    bool ler();
    void mostrar(int linha);

    std::unique_ptr<RelogioPdv> relogio_;
    std::vector<OrcamentoPdv> lista_;
    std::vector<ItemOrcamentoPdv> itens_;
    std::vector<Parcela> parcelas_;
    bool mostrado_ = false;
    bool parado_ = false;
};

}  // namespace orcamentos
