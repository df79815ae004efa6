// Tfrmproduto_auto, " PRODUTOS AUTO | Ficha de Cadastro": the product screen of
// an auto-parts business, with the part's application, complement and
// location, its serials, photo, notes and the data of a vehicle sold as a
// product, and the "Tabelas" menu.
#pragma once

#include "produtos/ui/ficha_ramo.h"

namespace produtos {

class PaginaSerial;

class Tfrmproduto_auto : public FichaProdutoRamo {
    Q_OBJECT
public:
    explicit Tfrmproduto_auto(QWidget* pai = nullptr);

    PaginaSerial* seriais;
    QWidget* pveiculo;

protected:
    Produto padroes(const QDate& hoje) const override;
    bool aoIncluir() override;
    bool antesDeGravar(const Produto& p, bool novo) override;
    void depoisDeExcluir(const QString& codigo, const QString& nome) override;
    void sairReferencia() override;
    void aoLocalizar() override;
    bool teclaPropria(QKeyEvent* e) override;

private:
    void montarMenu();
};

}  // namespace produtos
