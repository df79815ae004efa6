#include "fiscal/nfe_impostos.h"

#include "core/texto.h"
#include "nfe/modelo.h"

#include <set>

namespace fiscal {

using core::Moeda;
using namespace nfe;

namespace {

using i128 = __int128;

// num / den in cents, a half to the even neighbour.
Moeda centavosPar(i128 num, i128 den) {
    if (den < 0)
        num = -num, den = -den;
    i128 q = num / den;
    i128 r = num % den;
    if (r < 0)
        r = -r;
    const i128 dobro = 2 * r;
    if (dobro > den || (dobro == den && (q % 2 != 0)))
        q += num < 0 ? -1 : 1;
    return Moeda::deCentavos(static_cast<std::int64_t>(q));
}

// The reduction an item's stored base shows against its total, in percent
// with four decimals: 100 × (1 − BASE_CALCULO / TOTAL), within 0 and 100.
Moeda reducaoDaBase(Moeda base, Moeda total) {
    if (total <= Moeda() || base >= total)
        return {};
    if (base <= Moeda())
        return Moeda::deCentavos(10000);
    i128 num = i128(total.dm - base.dm) * 1000000;
    const i128 den = total.dm;
    i128 q = num / den;
    const i128 r = num % den;
    if (2 * r > den || (2 * r == den && q % 2 != 0))
        ++q;
    return Moeda::deDecimilesimos(static_cast<std::int64_t>(q));
}

// base × (100 − reduction) / 100 at cents.
Moeda reduzir(Moeda base, Moeda reducao) {
    return centavosPar(i128(base.dm) * (1000000 - reducao.dm), i128(100000000));
}

QString numeroItem(const ItemNota& i, int k) { return QString::number(i.item > 0 ? i.item : k + 1); }

bool importado(int origem) { return origem == 1 || origem == 2 || origem == 6 || origem == 7; }

bool cstComBase(TpcnCSTIcms c) {
    return c == cst00 || c == cst10 || c == cst20 || c == cst51 || c == cst70 || c == cst90;
}
bool cstComReducao(TpcnCSTIcms c) { return c == cst20 || c == cst51 || c == cst70 || c == cst90; }

void camposSt(TICMS& icms, const ItemNota& i) {
    icms.modBCST = dbisMargemValorAgregado;
    icms.pMVAST = Moeda::deDouble(i.margemAgregada);
    icms.pRedBCST = Moeda();
    icms.vBCST = i.baseSub.arredondarPar(2);
    icms.pICMSST = Moeda();
    icms.vICMSST = i.icmsSub.arredondarPar(2);
}

void camposCredito(TICMS& icms, const ItemNota& i, bool veiculo) {
    if (veiculo)
        return;
    icms.pCredSN = Moeda::deDouble(i.aliquotaIcms);
    icms.vCredICMSSN = percentualAbnt(i.valorIcms, i.aliquotaIcms);
}

// vBC with the reduction the item's own base shows where the group carries
// one, and vICMS = vBC × pICMS / 100, so the authority's check of the
// product holds.
void baseEImposto(TICMS& icms, const ItemNota& i, Moeda base, bool comReducao) {
    if (comReducao) {
        icms.pRedBC = reducaoDaBase(i.baseCalculo, i.total);
        icms.vBC = reduzir(base, icms.pRedBC);
    } else
        icms.vBC = base;
    icms.pICMS = Moeda::deDouble(i.aliquotaIcms);
    icms.vICMS = percentualAbnt(icms.vBC, i.aliquotaIcms);
}

void icmsSimples(TICMS& icms, const ItemNota& i, Moeda base, bool veiculo, const QString& nItem) {
    const QString codigo = i.csosn.left(3);
    bool ok = false;
    icms.CSOSN = StrToCSOSNIcms(ok, codigo);
    if (!ok || codigo.isEmpty())
        throw RecusaNFe(QStringLiteral("O item %1 tem o CSOSN \"%2\", que não é um código do Simples Nacional.")
                            .arg(nItem, i.csosn));
    switch (icms.CSOSN) {
    case csosn101:
        camposCredito(icms, i, veiculo);
        break;
    case csosn201:
        camposSt(icms, i);
        camposCredito(icms, i, veiculo);
        break;
    case csosn202:
    case csosn203:
        camposSt(icms, i);
        break;
    case csosn500:
        icms.vBCSTRet = i.baseSub.arredondarPar(2);
        icms.vICMSSTRet = i.icmsSub.arredondarPar(2);
        break;
    case csosn900:
        icms.modBC = dbiMargemValorAgregado;
        baseEImposto(icms, i, base, true);
        camposSt(icms, i);
        camposCredito(icms, i, veiculo);
        break;
    default:
        break;
    }
}

void icmsNormal(TICMS& icms, const ItemNota& i, Moeda base, bool comSt, const QString& nItem) {
    const QString texto = i.cst.mid(1, 3);
    bool ok = false;
    const int numero = texto.trimmed().toInt(&ok);
    if (!ok || texto.trimmed().isEmpty())
        throw RecusaNFe(QStringLiteral("O item %1 tem o CST \"%2\": depois da origem não há um número.")
                            .arg(nItem, i.cst));
    icms.CST = StrToCSTIcms(ok, QStringLiteral("%1").arg(numero, 2, 10, QLatin1Char('0')));
    if (!ok)
        throw RecusaNFe(QStringLiteral("O item %1 tem o CST \"%2\", que não é um código do ICMS.").arg(nItem, i.cst));
    icms.modBC = dbiPrecoTabelado;
    if (cstComBase(icms.CST))
        baseEImposto(icms, i, base, cstComReducao(icms.CST));
    if (!comSt)
        return;
    if (icms.CST == cst10 || icms.CST == cst30 || icms.CST == cst70) {
        icms.vBCST = i.baseSub.arredondarPar(2);
        icms.pICMSST = Moeda();
        icms.vICMSST = i.icmsSub.arredondarPar(2);
    } else if (icms.CST == cst60) {
        icms.vBCSTRet = i.baseSub.arredondarPar(2);
        icms.vICMSSTRet = i.icmsSub.arredondarPar(2);
    }
}

void ipiDoItem(TIPI& ipi, const ItemNota& i, Moeda vProd) {
    static const TpcnCstIpi kCst[] = {ipi50, ipi51, ipi52, ipi53, ipi54, ipi55, ipi99};
    if (i.ipiCst < 0 || i.ipiCst > 6)
        return;
    ipi.CST = kCst[i.ipiCst];
    ipi.cEnq = i.ipiCenq.trimmed();
    if (ipi.CST == ipi50 || ipi.CST == ipi99) {
        ipi.vBC = vProd;
        ipi.pIPI = Moeda::deDouble(i.aliquotaIpi);
        ipi.vIPI = i.valorIpi.arredondarPar(2);
    }
}

QString textoVeiculo(const ProdutoNFe& p, const ItemNota& i) {
    return p.veicCodMarca + u'/' + (p.produto.isEmpty() ? i.produto : p.produto) + u';' + QStringLiteral("Ano: ") +
           QString::number(p.veicAnoFabricacao) + u' ' + QStringLiteral("Mod: ") + QString::number(p.veicAnoModelo) +
           u';' + QStringLiteral("Cor: ") + p.veicCor + u';' + QStringLiteral("Combustivel: ") +
           p.veicTipoCombustivel + u';' + QStringLiteral("Placa: ") + p.veicSerie + u';' +
           QStringLiteral("Renavam: ") + p.veicRenavam + u';' + QStringLiteral("Chassi: ") + p.veicChassi + u';' +
           QStringLiteral("Categoria: ") + p.veicNumeroMotor;
}

}  // namespace

Moeda percentualAbnt(Moeda valor, double percentual) {
    const Moeda p = Moeda::deDouble(percentual);
    return centavosPar(i128(valor.dm) * p.dm, i128(100000000));
}

SomasPartilha preencherItens(const FontesNFe& f, int crt, int ano, TNFe& n) {
    const NotaSaida& nota = f.nota;
    for (size_t k = 0; k < nota.itens.size(); ++k) {
        const ItemNota& i = nota.itens[k];
        if (!f.produtos.count(i.codProduto))
            throw RecusaNFe(QStringLiteral("O item %1 da nota tem o produto \"%2\", que não está cadastrado.")
                                .arg(numeroItem(i, static_cast<int>(k)), i.codProduto));
    }
    const bool veiculo = f.cadastroProduto.trimmed() == QLatin1String("PECAS") && !nota.itens.empty() &&
                         f.produtos.at(nota.itens.front().codProduto).codReceita.trimmed() == QLatin1String("SIM");
    const size_t quantos = veiculo ? std::min<size_t>(1, nota.itens.size()) : nota.itens.size();

    // Freight and insurance by the item's value, other expenses evenly, each
    // in cents with the residue on the last item, so the items add up to the
    // header exactly. A zero total spreads nothing (its shares are undefined).
    std::vector<Moeda> pesos;
    for (size_t k = 0; k < quantos; ++k)
        pesos.push_back(nota.itens[k].subtotal.arredondarPar(2));
    const bool espalhar = !nota.totalNota.ehZero() && quantos > 0;
    const auto zeros = std::vector<Moeda>(quantos);
    const auto fretes = espalhar ? core::ratear(nota.frete.arredondarPar(2), pesos) : zeros;
    const auto seguros = espalhar ? core::ratear(nota.seguro.arredondarPar(2), pesos) : zeros;
    const auto outras =
        espalhar ? core::repartir(nota.outrasDespesas.arredondarPar(2), static_cast<int>(quantos)) : zeros;

    const bool partilhar = n.Ide.idDest == doInterestadual && n.Ide.indFinal == cfConsumidorFinal &&
                           n.Dest.indIEDest == inNaoContribuinte;
    const double parteDestino = ano == 2017 ? 60 : ano == 2018 ? 80 : 100;
    const QString ufLoja = f.loja.uf.trimmed().toUpper();
    const bool remetenteZero = ufLoja == QLatin1String("SP") || ufLoja == QLatin1String("MG");
    SomasPartilha somas;

    for (size_t k = 0; k < quantos; ++k) {
        const ItemNota& i = nota.itens[k];
        const ProdutoNFe& p = f.produtos.at(i.codProduto);
        const QString nItem = numeroItem(i, static_cast<int>(k));
        TDetCollectionItem& d = n.Det.New();
        TProd& prod = d.Prod;
        prod.nItem = nItem.toInt();
        prod.cProd = i.codProduto;
        const QString gtin = p.codBarra.trimmed();
        if (veiculo) {
            prod.NCM = core::somenteNumero(i.classificacao);
            prod.xProd = p.veicEspecie.left(3) + u'/' + p.veicTipo;
            // The layout requires both codes: a vehicle goes without a GTIN.
            prod.cEAN = prod.cEANTrib = QStringLiteral("SEM GTIN");
            d.infAdProd = textoVeiculo(p, i);
        } else {
            prod.cEAN = prod.cEANTrib = gtin.size() > 12 ? gtin : QStringLiteral("SEM GTIN");
            prod.NCM = core::somenteNumero(p.classificacao);
            prod.xProd = (p.produto + u' ' + i.complemento).trimmed();
            if (!p.cest.trimmed().isEmpty())
                prod.CEST = p.cest.trimmed();
            if (p.tipo.startsWith(QLatin1String("09"))) {
                prod.comb.cProdANP = p.combCodAnp.trimmed().toInt();
                prod.comb.descANP = p.combDescAnp;
                prod.comb.UFcons = ufLoja;
            }
        }
        prod.CFOP = i.cfop.trimmed();
        prod.uCom = prod.uTrib = p.unidade.trimmed().isEmpty() ? i.unidade.trimmed() : p.unidade.trimmed();
        prod.qCom = prod.qTrib = Moeda::deDouble(i.qtde);
        prod.vUnCom = prod.vUnTrib = i.unitario.toDouble();
        prod.vProd = pesos[k];
        prod.vDesc = i.desconto.arredondarPar(2);
        prod.EXTIPI = QStringLiteral("23");
        prod.IndTot = itSomaTotalNFe;
        prod.vFrete = fretes[k];
        prod.vSeg = seguros[k];
        prod.vOutro = outras[k];

        TImposto& imp = d.Imposto;
        if (!veiculo)
            ipiDoItem(imp.IPI, i, prod.vProd);
        bool ok = false;
        imp.ICMS.orig = StrToOrigemMercadoria(ok, QString::number(i.origem));
        if (!ok)
            throw RecusaNFe(QStringLiteral("O item %1 tem a origem \"%2\", que não é um código de 0 a 8.")
                                .arg(nItem)
                                .arg(i.origem));
        const Moeda base = prod.vProd + prod.vFrete + prod.vSeg + prod.vOutro - prod.vDesc;
        if (crt == 1)
            icmsSimples(imp.ICMS, i, base, veiculo, nItem);
        else {
            icmsNormal(imp.ICMS, i, base, crt == 3, nItem);
            if (veiculo) {
                imp.IPI.CST = ipi00;
                imp.IPI.clEnq.clear();
                imp.IPI.cEnq = QStringLiteral("999");
            }
        }

        if (nota.tipoFinalidade == 3 && crt == 1 && i.ipiDevQtd > 0) {
            d.pDevol = Moeda::deDouble(i.qtde * 100 / i.ipiDevQtd).arredondarPar(2);
            if (f.loja.contribuinteIpi.trimmed() == QLatin1String("N"))
                d.vIPIDevol = i.ipiDevolvido.arredondarPar(2);
        }

        const auto ibpt = f.ibpt.find(core::somenteNumero(i.classificacao));
        if (ibpt != f.ibpt.end())
            imp.vTotTrib = percentualAbnt(i.total, importado(i.origem) ? ibpt->second.importado : ibpt->second.nacional);

        if (partilhar && !veiculo) {
            const PartilhaUf pu = f.partilha.value_or(PartilhaUf{});
            const double inter = importado(i.origem) ? pu.aliqImportado : pu.aliq;
            const double diferenca = std::max(0.0, pu.aliqSt - inter);
            const Moeda baseDest = prod.vProd + prod.vFrete + prod.vSeg + prod.vOutro + imp.IPI.vIPI - prod.vDesc;
            const Moeda difal = percentualAbnt(baseDest, diferenca);
            const Moeda fcp = percentualAbnt(baseDest, pu.fcp);
            const Moeda destino = percentualAbnt(difal, parteDestino);
            const Moeda origem = difal - destino;
            TICMSUFDest& u = imp.ICMSUFDest;
            u.vBCUFDest = baseDest;
            u.vBCFCPUFDest = baseDest;
            u.pFCPUFDest = Moeda::deDouble(pu.fcp);
            u.pICMSUFDest = Moeda::deDouble(pu.aliqSt);
            u.pICMSInter = Moeda::deDouble(inter);
            u.pICMSInterPart = Moeda::deDouble(parteDestino);
            u.vFCPUFDest = fcp;
            u.vICMSUFDest = destino;
            u.vICMSUFRemet = remetenteZero ? Moeda() : origem;
            somas.percentualDestino = parteDestino;
            somas.fcp += fcp;
            somas.destino += destino;
            somas.origem += origem;
        }
    }
    return somas;
}

void fecharTotaisNFe(TNFe& n, Moeda totalNota) {
    TICMSTot t;
    for (int k = 0; k < n.Det.Count(); ++k) {
        const TDetCollectionItem& d = n.Det[k];
        const TImposto& imp = d.Imposto;
        t.vBC += imp.ICMS.vBC;
        t.vICMS += imp.ICMS.vICMS;
        t.vBCST += imp.ICMS.vBCST;
        t.vST += imp.ICMS.vICMSST;
        t.vProd += d.Prod.vProd;
        t.vFrete += d.Prod.vFrete;
        t.vSeg += d.Prod.vSeg;
        t.vDesc += d.Prod.vDesc;
        t.vOutro += d.Prod.vOutro;
        t.vIPI += imp.IPI.vIPI;
        t.vIPIDevol += d.vIPIDevol;
        t.vTotTrib += imp.vTotTrib;
        if (imp.ICMSUFDest.pICMSInterPart > Moeda()) {
            t.vFCPUFDest += imp.ICMSUFDest.vFCPUFDest;
            t.vICMSUFDest += imp.ICMSUFDest.vICMSUFDest;
            t.vICMSUFRemet += imp.ICMSUFDest.vICMSUFRemet;
        }
    }
    t.vNF = t.vProd - t.vDesc + t.vST + t.vFrete + t.vSeg + t.vOutro + t.vII + t.vIPI + t.vIPIDevol;
    n.Total.ICMSTot = t;
    const Moeda gravado = totalNota.arredondarPar(2);
    if (t.vNF != gravado)
        throw RecusaNFe(QStringLiteral("O valor da NF-e pelos itens (vNF R$ %1) difere do total gravado na nota "
                                       "(TOTAL_NOTA R$ %2); a NF-e não leva os serviços da nota.")
                            .arg(t.vNF.texto(2, u','), gravado.texto(2, u',')));
}

}  // namespace fiscal
