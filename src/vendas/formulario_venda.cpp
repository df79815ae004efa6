/*
 * Turns a sale record into raw printer bytes for the two forms and hands them to the printer
 * target. The building functions lay out fitted text of fixed widths through small helpers,
 * collect it in a core::TextoImpressora and return its bytes; the printing functions add only the
 * call to platform::imprimirBruto. Printer state carries over from one piece of text to the next,
 * so each piece goes out after a prefix that sets pitch and strike again. Both forms place their
 * columns by counting characters, so a width changed in a row has to be matched in its headings
 * and rules.
 */
#include "vendas/formulario_venda.h"

#include "core/codigo_pagina.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "platform/impressora_bruta.h"

#include <algorithm>

namespace vendas {

namespace {

using core::Moeda;

// ESC/P prefixes of the two forms.
const QByteArray P1("\x0F\x1B\x48\x14", 4);              // condensed
// 0x12 ends the condensed print that P1 starts and 0x14 ends double width, so a P3 line prints
// alike whatever came before it.
const QByteArray P3("\x12\x1B\x48\x14", 4);              // normal width, double strike off
// 0x0E holds only until the line ends, while the double strike stays on until a later prefix sends
// ESC H.
const QByteArray T1("\x1B\x47\x0E", 3);                  // double strike, double width for the line
// The Q prefixes open with ESC P because the Razão 2 form changes pitch within a line: each must
// undo the condensed print or strike of the piece before it.
const QByteArray Q1("\x1B\x50\x12\x1B\x47\x14", 6);      // 10 cpi, double strike on
const QByteArray Q2("\x1B\x50\x12\x1B\x48\x14", 6);      // 10 cpi, double strike off
const QByteArray Q3("\x1B\x50\x0F\x1B\x48\x14", 6);      // 10 cpi, condensed
const QByteArray FF("\x0C", 1);

// The last argument picks the side: "E" serves amounts and, with zeros, codes; "D" serves names
// and other text; "C" serves the centred heading. These widths make up the column layout.
QString E(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("E")); }
QString D(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("D")); }
QString C(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("C")); }
QString E0(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral("0"), QStringLiteral("E")); }
QString brancos(int n) { return QString(n, QLatin1Char(' ')); }
QString tracos(int n) { return QString(n, QLatin1Char('-')); }

// Fitted fields already hold the printer's codes of their accented letters
// as Windows-1252 characters, so they go out byte for byte.
void linha(core::TextoImpressora& s, const QByteArray& prefixo, const QString& t = {}) {
    s.controle(prefixo).controle(core::paraWindows1252(t)).linha();
}
// Leaves the line open, so several pieces with different prefixes can share it. The caller sends
// the prefix first and closes with s.linha().
void trecho(core::TextoImpressora& s, const QString& t) { s.controle(core::paraWindows1252(t)); }

// Cuts the seconds off without rounding: 14:07:59 gives 14:07. An invalid time gives an empty
// text, which the callers still fit to five columns.
QString horaCurta(const QTime& hora) { return hora.toString(QStringLiteral("hh:mm:ss")).left(5); }

// Holds a reference to the format, so it must not outlive the FormatoCupom it was built from; here
// it lives only inside one building call. Quantities are turned into Moeda because they go through
// the same mask function as the amounts.
struct Mascaras {
    const FormatoCupom& f;
    QString valor(const Moeda& v) const { return core::textoMascara(v, f.mascaraValor); }
    QString quantidade(double q) const { return core::textoMascara(Moeda::deDouble(q), f.mascaraQtde); }
};

// ---- "05 - Formulário Contínuo - Carta" ----

void pagamentoCarta(core::TextoImpressora& s, const DadosCupom& d, const Mascaras& m) {
    // The order must be that of d.meios, as one index picks both label and amount, and Crediario
    // must index the last label. Each label is 19 characters, so with the 9 of the amount and the
    // " |" that follows, the bar falls in column 30.
    static const char* const rotulos[] = {"Dinheiro ....... R$", "Cheque a Vista . R$", "Cheque a Prazo . R$",
                                          "Cartao Credito . R$", "Cartao Debito .. R$", "Crediario ...... R$"};
    auto direita = [&](int k) {
        switch (k) {
        case 1: return QStringLiteral(" |") + brancos(28) + QStringLiteral("DESCONTO  |") + E(m.valor(d.desconto), 10);
        case 2: return QStringLiteral(" |") + brancos(28) + QStringLiteral("ACRESCIMO |") + E(m.valor(d.acrescimo), 10);
        case 3: return QStringLiteral(" |") + tracos(22);
        case 4: return QStringLiteral(" | T O T A L |") + E(m.valor(d.total), 10);
        default: return QStringLiteral(" |");
        }
    };
    // A working copy: each amount printed is zeroed in it, so the next search finds the following
    // one while the caller's record stays as it was.
    std::array<Moeda, 6> resta = d.meios;
    for (int k = 1; k <= 6; ++k) {
        int meio = k - 1;
        while (meio < 6 && resta[meio].ehZero())
            ++meio;
        if (meio < 6) {
            linha(s, P3, QString::fromLatin1(rotulos[meio]) + E(m.valor(resta[meio]), 9) + direita(k));
            resta[meio] = Moeda();
        } else if (k == 1) {
            // the discount always has its line, beside a crediário of zero
            linha(s, P3, QString::fromLatin1(rotulos[Crediario]) + E(m.valor(d.meios[Crediario]), 9) + direita(1));
        } else if (k == 2) {
            // From here to the total the left half is empty: 29 blanks put the bar in column 30,
            // under the one of the lines that carry a payment.
            linha(s, P3, brancos(29) + QLatin1Char('|') + brancos(28) + QStringLiteral("ACRESCIMO |") +
                             E(m.valor(d.acrescimo), 10));
        } else if (k == 3) {
            linha(s, P3, brancos(29) + QLatin1Char('|') + tracos(50));
        } else if (k == 4) {
            linha(s, P3, brancos(29) + QLatin1Char('|') + brancos(28) + QStringLiteral("T O T A L |") +
                             E(m.valor(d.total), 10));
        }
    }
}

// ---- "11 - Formulário Contínuo - Razão 2 " ----

constexpr int kItensPorPagina = 16;

// Prints eight lines, a number the page height counted in copiaRazao2 rests on. The name comes as
// a parameter because the first header and the later ones may differ. The first line mixes three
// prefixes to get more text across the form than 80 columns at 10 cpi would hold.
void cabecalhoRazao2(core::TextoImpressora& s, const DadosCupom& d, const QString& hora, const QString& nome) {
    const ClienteCupom& k = d.cliente;
    s.controle(Q1);
    trecho(s, D(d.emitente.fantasia, 12));
    s.controle(Q3);
    trecho(s, QLatin1Char(' ') + D(d.emitente.telefone, 13));
    s.controle(Q2);
    trecho(s, QStringLiteral(" ORCAMENTO: "));
    s.controle(Q1);
    trecho(s, E0(d.codigo, 6));
    s.controle(Q3);
    trecho(s, QStringLiteral("   DATA: ") + E(d.data, 10) + QLatin1Char(' ') + E(hora, 5) + QStringLiteral(" VD: ") +
                  D(d.vendedor, 16));
    s.linha();
    linha(s, Q2, tracos(80));
    s.controle(Q3);
    trecho(s, QStringLiteral("Cliente...: "));
    s.controle(Q1);
    trecho(s, E0(k.codigo, 6) + QLatin1Char(' ') + D(nome, 32));
    s.linha();
    linha(s, Q3, QStringLiteral("Endereco..: ") + D(k.endereco + QLatin1Char(' ') + k.bairro, 35) + QStringLiteral("  ") +
                     D(k.cidade + QLatin1Char('/') + k.uf + QStringLiteral(" CEP: ") + k.cep, 33));
    linha(s, Q3, QStringLiteral("Telefones.: ") +
                     D(k.telefone1 + QLatin1Char('/') + k.celular + QLatin1Char('/') + k.telefone2, 15) +
                     QStringLiteral(" CPF: ") + D(k.cpf, 21) + QStringLiteral("RG: ") + D(k.rg, 18));
    linha(s, Q2, tracos(80));
    linha(s, Q2, QStringLiteral("CODIGO PRODUTO                               QTDE UN  X   UNITARIO =    TOTAL-R$"));
    linha(s, Q2, tracos(80));
}

// Names the means in use, joined by slashes: cash and crediário give "À Vista/Crediário". The
// words follow the order of d.meios, and a sale with no amount in any of them gives an empty text.
QString textoMeios(const DadosCupom& d) {
    static const char* const palavras[] = {"À Vista/", "Cheque à Vista/", "Cheque à Prazo/",
                                           "Cartão Crédito/", "Cartão Débito/", "Crediário/"};
    QString t;
    for (int i = 0; i < 6; ++i)
        if (!d.meios[i].ehZero())
            t += QString::fromUtf8(palavras[i]);
    if (t.endsWith(QLatin1Char('/')))
        t.chop(1);
    return t;
}

// Prints one copy, with pages of 33 lines and no form feed: 8 of header, 16 of items and 9 below
// them. Those 9 are a rule, the continuation notice and 7 blanks, or on the last page the totals,
// payment line and signature with their spacing. Adding or removing a line in one branch moves
// where the next page or copy starts. The second instalment line, when printed, comes on top of
// this count.
void copiaRazao2(core::TextoImpressora& s, const DadosCupom& d, const Mascaras& m, const QString& hora) {
    // At the closing the walk-in client's first header carries the pick-up
    // name; the headers of later pages always carry the client's own.
    const bool retirado = !d.reimpressao && d.cliente.codigo == QLatin1String("999999");
    cabecalhoRazao2(s, d, hora, retirado ? d.retirado : d.cliente.nome);
    int naPagina = 0;
    for (const ItemCupom& i : d.itens) {
        // Product and serial share 29 columns: a serial of 9 characters leaves 20 for the name.
        // The max keeps the width from going negative with a serial over 29, which then makes the
        // line longer. With fields that fit, the row adds up to 80 columns.
        const QString serial = core::tiraacento(i.serial);
        linha(s, Q2, E0(i.codproduto, 6) + QLatin1Char(' ') + D(i.produto, std::max(0, 29 - int(serial.size()))) +
                         QLatin1Char(' ') + serial + QLatin1Char(' ') + E(m.quantidade(i.qtde), 11) +
                         QLatin1Char(' ') + D(i.numeracao, 2) + QStringLiteral("  X ") + E(m.valor(i.unitario), 10) +
                         QStringLiteral(" =  ") + E(m.valor(i.total), 10));
        // The break follows the sixteenth item at once, without looking for another, so the totals
        // always come on a page after a full one. With 20 items, the second page has 4 of them and
        // 12 blank lines.
        if (++naPagina == kItensPorPagina) {
            linha(s, Q2, tracos(80));
            linha(s, Q2, brancos(43) + QStringLiteral("**** Continua na proxima pagina ****"));
            for (int k = 0; k < 7; ++k)
                s.linha();
            cabecalhoRazao2(s, d, hora, d.cliente.nome);
            naPagina = 0;
        }
    }
    // Fills the item area so that the totals stand at the same height on the last page however few
    // items it has.
    for (; naPagina < kItensPorPagina; ++naPagina)
        s.linha();
    linha(s, Q2, tracos(80));
    linha(s, Q2, QStringLiteral("SUBTOTAL: ") + E(m.valor(d.subtotal), 9) + QStringLiteral("  DESCONTO: ") +
                     E(m.valor(d.desconto), 9) + QStringLiteral("  ACRESCIMO: ") + E(m.valor(d.acrescimo), 8) +
                     QStringLiteral("  TOTAL: ") + E(m.valor(d.total), 9));
    linha(s, Q2, tracos(80));

    QString primeiras, demais;
    if (!d.meios[Crediario].ehZero()) {
        // valoresAtuais runs parallel to prestacoes by position and may be shorter; an instalment
        // without an entry there prints its own valor.
        for (int n = 0; n < d.prestacoes.size(); ++n) {
            const PrestacaoCupom& p = d.prestacoes[n];
            const QString grupo = p.vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" -> ") +
                                  m.valor(n < d.valoresAtuais.size() ? d.valoresAtuais[n] : p.valor) + QStringLiteral(" | ");
            (n < 6 ? primeiras : demais) += grupo;
        }
    }
    // The means take 25 columns and two blanks follow, which is why the second line starts with 27
    // blanks: its instalments then stand under the first ones.
    linha(s, Q3, D(textoMeios(d), 25) + QStringLiteral("  ") + primeiras);
    // The form has one payment line for six instalments; the rest go on a
    // second line under the first, so no instalment goes unprinted.
    if (!demais.isEmpty())
        linha(s, Q3, brancos(27) + demais);
    s.linha();
    linha(s, Q2, brancos(47) + QStringLiteral("----------- Assinatura ----------"));
    for (int k = 0; k < 3; ++k)
        s.linha();
}

}  // namespace

// Puts the whole form together in printing order; the payment block and the instalment table vary
// in height, so the closing form feed, not a line count, finds the next sheet.
QByteArray montarFormularioCarta(const DadosCupom& d, const FormatoCupom& formato, const QTime& hora) {
    const Mascaras m{formato};
    const EmitenteCupom& e = d.emitente;
    const ClienteCupom& k = d.cliente;
    core::TextoImpressora s;
    // Centred in 40 columns because T1 doubles the width, which fills the 80 columns of the form.
    // The address below it is condensed, so 130 characters fit across the same paper.
    linha(s, T1, C(e.fantasia, 40));
    linha(s, P1, C(e.endereco + QStringLiteral(" - ") + e.bairro + QStringLiteral(" - ") + e.cidade + QLatin1Char('/') +
                       e.uf + QStringLiteral(" - CEP ") + e.cep + QStringLiteral(" Fone: ") + e.telefone,
                   130));
    const QString regua = tracos(80);
    linha(s, P3, regua);
    linha(s, P3, QStringLiteral("No. ") + E0(d.codigo, 6) + QStringLiteral("  Emis: ") + E(d.data, 10) +
                     QLatin1Char(' ') + E(horaCurta(hora), 5) + QStringLiteral("  Vendedor: ") + D(d.vendedor, 30));
    linha(s, P3, regua);
    // Unlike copiaRazao2, this does not look at d.reimpressao: a reprint for the walk-in client
    // shows the pick-up name too.
    const QString nome = k.codigo == QLatin1String("999999") ? d.retirado : k.nome;
    linha(s, P3, QStringLiteral("Cliente...: ") + E0(k.codigo, 6) + QLatin1Char(' ') + D(nome, 32));
    const std::pair<const char*, QString> linhas[] = {
        {"Endereco..: ", k.endereco + QLatin1Char(' ') + k.bairro},
        {"Cid/UF/CEP: ", k.cidade + QLatin1Char('/') + k.uf + QStringLiteral("  ") + k.cep},
        {"Telefones.: ", k.telefone1 + QLatin1Char('/') + k.celular + QLatin1Char('/') + k.telefone2},
        {"CPF/CNPJ..: ", k.cpf},
        {"RG/IE.....: ", k.rg},
    };
    for (const auto& [rotulo, texto] : linhas)
        linha(s, P3, QString::fromLatin1(rotulo) + D(texto, 39));
    linha(s, P3, regua);
    linha(s, P3, QStringLiteral("P R O D U T O                                   QTDE. X  UNITARIO  =  VLR.TOTAL"));
    linha(s, P3, regua);
    for (const ItemCupom& i : d.itens) {
        // The serial takes its room from the product name, as in the other form but out of 34
        // columns, so the amounts stay in line under their headings.
        const QString serial = core::tiraacento(i.serial);
        linha(s, P3, E0(i.codproduto, 6) + QLatin1Char(' ') + D(i.produto, std::max(0, 34 - int(serial.size()))) +
                         QLatin1Char(' ') + serial + E(m.quantidade(i.qtde), 8) + QLatin1Char(' ') +
                         D(i.numeracao, 2) + QStringLiteral(" X") + E(m.valor(i.unitario), 10) +
                         QStringLiteral("  = ") + E(m.valor(i.total), 10));
    }
    // The item area of the form is 19 lines; a longer sale runs on.
    for (int n = int(d.itens.size()); n < 19; ++n)
        linha(s, P3);
    linha(s, P3, regua);
    linha(s, P3, QStringLiteral("  ** Meios de  Pagamento **  |                            SUBTOTAL  |") +
                     E(m.valor(d.subtotal), 10));
    pagamentoCarta(s, d, m);
    // The table shows each instalment's own valor; the current values of valoresAtuais are used
    // only by the Razão 2 form.
    if (!d.meios[Crediario].ehZero()) {
        linha(s, P3, regua);
        linha(s, P3, brancos(19) + QStringLiteral("PRESTACOES") + brancos(23));
        linha(s, P3, tracos(52));
        linha(s, P3, QStringLiteral("No.  Vencimento   Documento     Tipo        Valor-R$"));
        linha(s, P3, tracos(52));
        for (const PrestacaoCupom& p : d.prestacoes)
            linha(s, P3, E0(QString::number(p.numero), 3) + QStringLiteral("  ") +
                             D(p.vencimento.toString(QStringLiteral("dd/MM/yyyy")), 10) + QStringLiteral("   ") +
                             D(p.documento, 13) + QLatin1Char(' ') + D(p.tipo, 9) + QLatin1Char(' ') +
                             E(m.valor(p.valor), 10));
    }
    linha(s, P3, regua);
    for (int n = 0; n < 3; ++n)
        linha(s, P3);
    linha(s, P3, brancos(23) + tracos(36) + brancos(7));
    linha(s, P3, brancos(34) + QStringLiteral("Assinatura"));
    // P3 goes once more before the form feed, so the printer is left in normal width with double
    // strike off.
    s.controle(P3).controle(FF).linha();
    return s.bytes();
}

// Each copy starts again at its first header and page count. A count of zero or below skips the
// loop and returns no bytes.
QByteArray montarRazao2(const DadosCupom& dados, const FormatoCupom& formato, int copias, const QTime& hora) {
    core::TextoImpressora s;
    const Mascaras m{formato};
    const QString h = horaCurta(hora);
    for (int i = 0; i < copias; ++i)
        copiaRazao2(s, dados, m, h);
    return s.bytes();
}

void imprimirFormularioCarta(const QString& porta, const DadosCupom& dados, const FormatoCupom& formato,
                             const QTime& hora) {
    platform::imprimirBruto(porta, montarFormularioCarta(dados, formato, hora));
}

void imprimirRazao2(const QString& porta, const DadosCupom& dados, const FormatoCupom& formato, int copias,
                    const QTime& hora) {
    // Zero or negative copies would build no bytes anyway; returning here matters because opening
    // the target truncates it.
    if (copias <= 0)
        return;
    platform::imprimirBruto(porta, montarRazao2(dados, formato, copias, hora));
}

}  // namespace vendas
