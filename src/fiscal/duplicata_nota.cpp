/*
 * Turns an invoice's duplicates into printable sheets and then into a document. The first step
 * makes one sheet per duplicate, ordered by number; the second takes those sheets and prints them
 * through the template file when there is one, or through a layout built here as XML, once for
 * each of four copies. The built-in layout and the sheets meet only by name: the fields in square
 * brackets must exist in the dataset made from the sheets.
 */
#include "fiscal/duplicata_nota.h"

#include "platform/caminhos.h"
#include "platform/mascara.h"

#include <QFileInfo>

#include <algorithm>

namespace fiscal {

namespace {

// Whether this file exists is what decides between the two ways of printing, tested anew at each
// call of documentoDuplicatasNota.
const QString kModelo = QStringLiteral("rel\\f000150.fr3");

// One copy of the built-in layout: a page per sheet, the copy's name on each.
platform::Modelo layoutVia(const char* via, int alturaPagina) {
    // Takes off the 10 mm margins at top and bottom, so the band fills the printable height and
    // each sheet gets its own page: 297 gives 277 and 140 gives 120. The drawing itself is 112
    // high, so a page shorter than 132 would no longer hold it.
    const int banda = alturaPagina - 20;
    // The page height, the band height and the copy's name are spliced into the text as they are.
    // The name therefore has to be valid UTF-8 and free of characters XML reserves, such as & or
    // <, or the layout could not be parsed. The dataset name and the bracketed fields are resolved
    // later, when the layout is filled.
    const QByteArray xml = QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<relatorio largura="210" altura=")") + QByteArray::number(alturaPagina) +
                           QByteArray(R"(" margem_esquerda="10" margem_superior="10" margem_direita="10" margem_inferior="10" fonte="DejaVu Sans" tamanho="8">
  <banda tipo="dados" dataset="fsduplicata" altura=")") + QByteArray::number(banda) + QByteArray(R"(">
    <retangulo x="0" y="0" largura="190" altura="112"/>
    <texto x="120" y="1" largura="68" altura="5" negrito="sim" alinhamento="direita">)") + QByteArray(via) +
                           QByteArray(R"(</texto>
    <texto x="2" y="1" largura="116" altura="6" tamanho="12" negrito="sim">[fsduplicata.emitente_fantasia]</texto>
    <texto x="2" y="7" largura="186" altura="4">[fsduplicata.emitente_razao]</texto>
    <texto x="2" y="11" largura="186" altura="4">[fsduplicata.emitente_endereco]</texto>
    <texto x="2" y="15" largura="186" altura="4">[fsduplicata.emitente_telefone]</texto>
    <texto x="2" y="19" largura="60" altura="4">CNPJ: [fsduplicata.emitente_cnpj]</texto>
    <texto x="64" y="19" largura="60" altura="4">INSC.ESTADUAL: [fsduplicata.emitente_ie]</texto>
    <texto x="126" y="19" largura="62" altura="4">DATA DA EMISSÃO: [fsduplicata.data_emissao]</texto>
    <texto x="2" y="25" largura="60" altura="5" negrito="sim" alinhamento="centro" borda="sim">FATURA</texto>
    <texto x="64" y="25" largura="124" altura="5" negrito="sim" alinhamento="centro" borda="sim">DUPLICATA</texto>
    <texto x="2" y="30" largura="30" altura="5" borda="sim" alinhamento="centro">NÚMERO</texto>
    <texto x="32" y="30" largura="30" altura="5" borda="sim" alinhamento="centro">VALOR</texto>
    <texto x="64" y="30" largura="42" altura="5" borda="sim" alinhamento="centro">NÚMERO DE ORDEM</texto>
    <texto x="106" y="30" largura="40" altura="5" borda="sim" alinhamento="centro">VALOR</texto>
    <texto x="146" y="30" largura="42" altura="5" borda="sim" alinhamento="centro">VENCIMENTO</texto>
    <texto x="2" y="35" largura="30" altura="6" tamanho="10" borda="sim" alinhamento="centro">[fsduplicata.fatura_numero]</texto>
    <texto x="32" y="35" largura="30" altura="6" tamanho="10" borda="sim" alinhamento="direita">[fsduplicata.fatura_valor]</texto>
    <texto x="64" y="35" largura="42" altura="6" tamanho="10" negrito="sim" borda="sim" alinhamento="centro">[fsduplicata.duplicata_numero]</texto>
    <texto x="106" y="35" largura="40" altura="6" tamanho="10" negrito="sim" borda="sim" alinhamento="direita">[fsduplicata.duplicata_valor]</texto>
    <texto x="146" y="35" largura="42" altura="6" tamanho="10" borda="sim" alinhamento="centro">[fsduplicata.data_vencimento]</texto>
    <linha x="0" y="44" largura="190" altura="0"/>
    <texto x="2" y="45" largura="186" altura="4">NOME DO SACADO: [fsduplicata.sacado_nome]</texto>
    <texto x="2" y="50" largura="186" altura="4">ENDEREÇO: [fsduplicata.sacado_endereco]</texto>
    <texto x="2" y="55" largura="90" altura="4">MUNICÍPIO: [fsduplicata.sacado_municipio]</texto>
    <texto x="94" y="55" largura="40" altura="4">ESTADO: [fsduplicata.sacado_uf]</texto>
    <texto x="136" y="55" largura="52" altura="4">CEP: [fsduplicata.sacado_cep]</texto>
    <texto x="2" y="60" largura="186" altura="4">PRAÇA DE PGTO.: [fsduplicata.sacado_praca]</texto>
    <texto x="2" y="65" largura="90" altura="4">CPF/CNPJ: [fsduplicata.sacado_cnpj]</texto>
    <texto x="94" y="65" largura="94" altura="4">RG/INSC.ESTADUAL: [fsduplicata.sacado_ie]</texto>
    <linha x="0" y="71" largura="190" altura="0"/>
    <texto x="2" y="73" largura="186" altura="12" negrito="sim">VALOR POR EXTENSO: [fsduplicata.extenso]</texto>
    <linha x="126" y="104" largura="60" altura="0"/>
    <texto x="126" y="105" largura="60" altura="4" alinhamento="centro">Assinatura do sacado</texto>
  </banda>
</relatorio>
)");
    return platform::lerModelo(xml);
}

}  // namespace

std::vector<financeiro::FolhaDuplicata> folhasDuplicataNota(const core::Emitente& emitente,
                                                            const financeiro::SacadoDuplicata& sacado,
                                                            const NotaSaida& nota) {
    // The invoice's own number and total, the same on each sheet, while the number and value of
    // the duplicate change. The total is rounded to two decimals before it becomes a double, so
    // the rounding is done on the money value and not on a binary approximation.
    const financeiro::ReferenciaFatura fatura{
        nota.numero, platform::formatarMascara(nota.totalNota.arredondar(2).toDouble(), QStringLiteral("###,###,##0.00")),
        QString()};
    // The invoice holds a date without a time, and the sheet takes a date with time, so midnight
    // is used here and for each due date.
    const QDateTime emissao(nota.data, QTime(0, 0));
    std::vector<financeiro::FolhaDuplicata> folhas;
    for (const Duplicata& d : nota.duplicatas) {
        // The shared builder fills the whole sheet first; the issuer's address is replaced
        // afterwards, so the order matters: set earlier, it would be lost.
        financeiro::FolhaDuplicata f = financeiro::folhaDuplicata(
            emitente, sacado, {d.documento, d.valor, emissao, QDateTime(d.vencimento, QTime(0, 0))}, fatura);
        // the invoice's sheet joins address and district as the company's cached address line does
        f.emitente_endereco = emitente.endereco + QStringLiteral(" - ") + emitente.bairro + QStringLiteral(" - ") +
                              emitente.cidade + QLatin1Char('/') + emitente.uf + QStringLiteral(" - ") + emitente.cep;
        folhas.push_back(f);
    }
    // The order follows duplicata_numero, not the order of the invoice's list. Being stable, the
    // sort leaves sheets with equal numbers as the invoice had them.
    std::stable_sort(folhas.begin(), folhas.end(), [](const auto& a, const auto& b) {
        return a.duplicata_numero < b.duplicata_numero;
    });
    return folhas;
}

platform::Documento documentoDuplicatasNota(db::Conexao& conexao,
                                            const std::vector<financeiro::FolhaDuplicata>& folhas) {
    // With a template the whole job goes to the shared printing, which is also the one use of the
    // connection here; the sheets then do not pass through the copies below.
    if (QFileInfo::exists(platform::caminhoModelo(kModelo)))
        return financeiro::documentoDuplicatas(conexao, folhas);
    // no template: the screen's own four copies, the first on A4, the others on 210 × 140 mm
    const std::pair<const char*, int> vias[] = {
        {"VIA 1 - EMPRESA", 297},
        {"VIA 2 - CLIENTE", 140},
        {"VIA 3 - CONTABILIDADE/FATURAMENTO", 140},
        {"VIA 4 - CONTABILIDADE/RECEBIMENTO", 140},
    };
    platform::Dados dados;
    // The dataset is built once and reused by the four copies, so they all show the same sheets.
    // Its name has to be the one the layout's band asks for, fsduplicata.
    dados.definir(financeiro::datasetDuplicatas(folhas));
    platform::Documento doc;
    // Each pass lays out all the sheets for one copy and appends them, so the pages come grouped
    // by copy and not by duplicate: three duplicates give three A4 pages for copy 1, then three
    // short pages for each of copies 2, 3 and 4, twelve in all.
    for (const auto& [via, altura] : vias)
        platform::anexar(doc, platform::montar(layoutVia(via, altura), dados));
    return doc;
}

}  // namespace fiscal
