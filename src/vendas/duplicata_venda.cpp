/*
 * Fills pre-printed duplicata forms, one for each row of the payment plan, by placing text with
 * blank lines and leading spaces. imprimirDuplicatasVenda chooses the route from TIPO_DUPLICATA:
 * LASER goes to the caller's page callback, anything else through imprimirDuplicatas to the raw
 * printer. That function has montarDuplicatas build all the forms first, shows the warnings it
 * collected, and then sends the bytes.
 */
#include "vendas/duplicata_venda.h"

#include "core/codigo_pagina.h"
#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/indisponivel.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "financeiro/extenso.h"
#include "platform/impressora_bruta.h"

namespace vendas {

namespace {

const QString kMascara = QStringLiteral("###,###,###,##0.00");

QString E(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("E")); }
QString D(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("D")); }
QString brancos(int n) { return QString(n, QLatin1Char(' ')); }

// The form's own fields go out in the workstation's code page as they are;
// only the values line is fitted (and so converted for the printer).
void linha(core::TextoImpressora& s, const QString& t = {}) { s.controle(core::paraWindows1252(t)).linha(); }
void vazias(core::TextoImpressora& s, int n) {
    for (int i = 0; i < n; ++i)
        s.linha();
}

// The UF lands at column 35 of a 36-character field.
QString campoCidade(const QString& cidade, const QString& uf) {
    // "Campinas" and "SP" get 26 blanks between them. A pair already 36 or longer is neither
    // padded nor cut, and pushes the CEP to the right.
    QString c = cidade;
    while ((c + uf).size() < 36)
        c += QLatin1Char(' ');
    return c + uf;
}

}  // namespace

QByteArray montarDuplicatas(const std::vector<financeiro::LinhaPlano>& plano, const DadosCupom& dados,
                            const QString& numeroNota, QStringList* avisos) {
    core::TextoImpressora s;
    const ClienteCupom& k = dados.cliente;
    const QString& emissao = dados.data;
    const QString praca = dados.emitente.cidade + QLatin1Char('/') + dados.emitente.uf;
    int sequencia = 1;
    for (const financeiro::LinhaPlano& p : plano) {
        // ESC 3 takes the CR that ends the line as its parameter: 13/216 inch per line
        s.controle(QByteArray("\x1B\x33", 2)).linha();
        // Back to normal pitch for each form, since the amount in words leaves the printer
        // condensed.
        s.controle(QByteArray("\x12\x1B\x48\x14", 4)).linha();
        vazias(s, 15);
        // Takes day, month and year by position from dd/MM/yyyy text and drops the slashes.
        linha(s, brancos(67) + emissao.mid(0, 2) + brancos(2) + emissao.mid(3, 2) + brancos(2) + emissao.mid(6, 4));
        vazias(s, 8);
        // The number follows the row's place in the plan: the third row of note 1234 gives
        // 1234/03.
        const QString numero = numeroNota + QLatin1Char('/') + QString::number(sequencia).rightJustified(2, QLatin1Char('0'));
        linha(s, brancos(2) + E(core::textoMascara(dados.total, kMascara), 10) + brancos(7) + D(numeroNota, 10) +
                     brancos(3) + E(core::textoMascara(p.VALOR, kMascara), 10) + brancos(3) + D(numero, 10) +
                     QLatin1Char(' ') + D(p.VENCIMENTO.date().toString(QStringLiteral("dd/MM/yyyy")), 10));
        vazias(s, 10);
        linha(s, brancos(29) + k.nome);
        vazias(s, 1);
        linha(s, brancos(29) + k.endereco);
        vazias(s, 2);
        linha(s, brancos(29) + campoCidade(k.cidade, k.uf) + brancos(4) + k.cep);
        vazias(s, 1);
        linha(s, brancos(31) + praca);
        vazias(s, 1);
        linha(s, brancos(31) + k.cpf);
        vazias(s, 12);
        QString erro;
        QString extenso = core::maiusculas(financeiro::ValorPorExtenso(p.VALOR, &erro));
        // A failed conversion does not stop the form; the message is only collected, if the caller
        // passed a list.
        if (!erro.isEmpty() && avisos)
            avisos->append(erro);
        // Drops a leading " E" from the words; upper-casing first lets one test cover both cases.
        if (extenso.startsWith(QLatin1String(" E")))
            extenso.remove(0, 2);
        // The 26 blanks go out at normal pitch and the words condensed, on the same line, because
        // controle does not end it.
        s.controle(core::paraWindows1252(brancos(26))).controle(QByteArray("\x0F\x1B\x48\x14", 4));
        linha(s, extenso);
        // Each form takes 91 line ends in all and no form feed, so a changed count above must be
        // balanced here or the following forms drift.
        vazias(s, 31);
        ++sequencia;
    }
    return s.bytes();
}

void imprimirDuplicatas(const QString& porta, const std::vector<financeiro::LinhaPlano>& plano,
                        const DadosCupom& dados, const QString& numeroNota) {
    // An empty plan returns before the printer target is touched.
    if (plano.empty())
        return;
    QStringList avisos;
    const QByteArray bytes = montarDuplicatas(plano, dados, numeroNota, &avisos);
    for (const QString& a : avisos)
        core::dialogos().aviso(QStringLiteral("Atenção"), a);
    platform::imprimirBruto(porta, bytes);
}

void imprimirDuplicatasVenda(db::Conexao& conexao, const QString& porta,
                             const std::vector<financeiro::LinhaPlano>& plano, const DadosCupom& dados,
                             const QString& numeroNota, const std::function<void()>& emPagina) {
    // The comparison is case-sensitive after trimming. Page printing stays outside the try below,
    // so exceptions from emPagina reach the caller.
    if (core::configTexto(conexao, QStringLiteral("TIPO_DUPLICATA")).trimmed() == QLatin1String("LASER")) {
        if (emPagina)
            emPagina();
        else
            core::funcaoIndisponivel();
        return;
    }
    // Only printer errors become a message, after which the caller carries on; other exceptions
    // pass through.
    try {
        imprimirDuplicatas(porta, plano, dados, numeroNota);
    } catch (const platform::ErroImpressora& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

}  // namespace vendas
