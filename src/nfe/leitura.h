// The NF-e reader TNFeR: one note's XML (a bare NFe or a processed nfeProc) read into a TNFe through TLeitor.
#pragma once

#include "nfe/leitor.h"
#include "nfe/modelo.h"

#include <QString>
#include <QStringList>

namespace nfe {

class TNFeR {
public:
    explicit TNFeR(TNFe& AOwner);

    TLeitor Leitor;
    TNFe& NFe;
    // Items the reader could not take apart (no det group of their own, no prod or imposto): each is added
    // with empty fields and named here, never filled from the item before it.
    QStringList Avisos;

    // Fills NFe from Leitor.Arquivo. Raises nfe::Erro without Id or versao on infNFe and core::ErroConversao
    // for a malformed date, item number or a numeric text the layout requires.
    bool LerXml();

private:
    QChar Q;
    double V = 2.0;

    QString str(const TLeitor& l, const QString& tag, const QString& parada = {}) const;
    // The group's CNPJ, else its CPF; a CPF that is not 11 digits raises Erro naming `grupo`.
    QString cnpjcpf(const TLeitor& l, const char* grupo) const;
    void LerIde();
    void LerEmit();
    void LerDest();
    void LerLocais();
    void LerItens();
    void LerItem(TLeitor& l, TDetCollectionItem& d);
    void LerImposto(TLeitor& l, TDetCollectionItem& d);
    void LerTotal();
    void LerTransp();
    void LerCobr();
    void LerPag();
    void LerInfAdic();
    void LerOutros();
    void LerAssinaturaEProtocolo();
};

}  // namespace nfe
