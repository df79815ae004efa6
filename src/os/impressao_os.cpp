/*
 * Turns a service order into the byte stream of a text-mode printer and sends it to a port.
 * lerDadosImpressao gathers the order, names, client, products and instalments into one value;
 * montarImpressaoOS runs that value through the chosen form; imprimirOS checks that the form suits
 * the business type and sends the bytes. The forms share line-building helpers and append to one
 * buffer, so each line must be emitted in print order. Printer modes persist from one line to the
 * next, which is why most lines open with a mode group.
 */
#include "os/impressao_os.h"

#include "core/codigo_pagina.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "db/conexao.h"
#include "os/apoio_tela.h"
#include "platform/impressora_bruta.h"

#include <algorithm>
#include <cmath>

namespace os {

namespace {

// ESC/P prefix groups of the forms.
const QByteArray N("\x12\x1B\x47\x14", 4);            // normal pitch, bold
const QByteArray C("\x0F\x1B\x48\x14", 4);            // condensed, plain
const QByteArray CB("\x0F\x1B\x47\x14", 4);           // condensed, bold
// The groups beginning with P also set the character pitch, which N, C and CB do not. After MX has
// switched to 12 cpi, it takes one of the P groups to return to 10.
const QByteArray PN("\x1B\x50\x12\x1B\x47\x14", 6);   // 10 cpi, normal pitch, bold
const QByteArray PC("\x1B\x50\x0F\x1B\x48\x14", 6);   // 10 cpi, condensed, plain
const QByteArray PCB("\x1B\x50\x0F\x1B\x47\x14", 6);  // 10 cpi, condensed, bold
const QByteArray MX("\x1B\x4D\x0F\x1B\x47\x0E", 6);   // 12 cpi, condensed, bold, double width
const QByteArray FF("\x0C", 1);
const QByteArray CORTE("\x1B\x6D", 2);  // the paper cut of the narrow form

// The printers' PC table draws these as box lines.
const char HORIZ = '\xC4', VERT = '\xB3';
// Gives raw printer bytes, to be joined to the result of w() and not passed through it: in
// Windows-1252 the same value is a letter, not a line.
QByteArray h(int n) { return QByteArray(n, HORIZ); }

// These four differ only in filler and side. Columns line up because each value is given a fixed
// width, so changing a width here means changing the heading and the blank rows of the same table.
// E sets figures against the right edge; E0 does the same with zeros, so 7 in three columns prints
// as 007.
QString D(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("D")); }
QString E(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("E")); }
QString E0(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral("0"), QStringLiteral("E")); }
QString Ce(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("C")); }
QString brancos(int n) { return QString(n, QLatin1Char(' ')); }

// Fitted texts already hold the printer's letter codes as Windows-1252
// characters; texts without a width go out with their accents as they are.
QByteArray w(const QString& t) { return core::paraWindows1252(t); }

// An invalid date becomes empty text rather than a placeholder. Callers that need the column kept
// wrap the result in D.
QString data(const QDateTime& d) { return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QString data(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QString inteiro(const std::optional<int>& v) { return v ? QString::number(*v) : QString(); }

QString dinheiro(const Moeda& v) { return core::textoMascara(v, QStringLiteral("###,###,##0.00")); }

// A rule of n dashes, the label starting at column k (from 1).
QString regua(int n, const QString& rotulo = {}, int k = 1) {
    // The label replaces dashes instead of pushing them along, so the rule keeps its length.
    // regua(56, "LAUDO", 26) has the word in columns 26 to 30 and is still 56 long. A label that
    // would run past the end is cut: five letters at column 8 of a 10-dash rule keep three.
    QString r(n, QLatin1Char('-'));
    r.replace(k - 1, std::min<int>(rotulo.size(), n - k + 1), rotulo.left(n - k + 1));
    return r;
}

// A memo's line breaks go to the printer as CR LF, as the memo holds them on
// the workstations the forms were drawn for: a bare LF would not return the
// carriage.
QString quebrasImpressora(QString t) {
    // Existing CR LF pairs are reduced to LF first; otherwise the second step would turn them into
    // CR CR LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

// Works on a copy, so the caller's order keeps its own line breaks. The four fields named here are
// the ones that can print without a fixed width and so carry several lines.
OrdemServico comMemos(OrdemServico o) {
    for (QString* m : {&o.OBS, &o.DEFEITO, &o.DETECTADO, &o.INTERVENCOES})
        *m = quebrasImpressora(*m);
    return o;
}

// Writes the forms into one buffer. It keeps references to the caller's data and to the client
// inside it, so that data must outlive the object; only the order is copied, for its adjusted
// memos. Each form method appends to what is already there, which is how several copies end up in
// a single stream.
class Saida {
public:
    explicit Saida(const DadosImpressaoOS& d) : d(d), o(comMemos(d.ordem)), k(d.cli) {}
    const DadosImpressaoOS& d;
    const OrdemServico o;
    const ClienteImpressaoOS& k;
    core::TextoImpressora s;

    // Expects bytes that are ready for the printer, so text has to pass through w() first. With no
    // argument it advances one empty line.
    void l(const QByteArray& b = {}) { s.controle(b).linha(); }
    QString hora() const { return d.hora.toString(QStringLiteral("hh:mm:ss")); }
    // Uses the mask supplied with the data, while dinheiro() always uses its own. Only the
    // instalment values go through this one.
    QString mascarado(const Moeda& v) const { return core::textoMascara(v, d.mascaraValor); }

    void cabecalhoCurto(bool tecnicoCom21) {
        // The two labels differ by one space and the name width makes up for it: 10 + 21 and 9 +
        // 22 both come to 31 columns, so the heading is equally long either way.
        const QString tecnico = tecnicoCom21 ? QStringLiteral(" Tecnico: ") + D(d.detectado_tecnico, 21)
                                             : QStringLiteral(" Tecnico:") + D(d.detectado_tecnico, 22);
        l(N + w(D(d.empresa.fantasia, 22)) + C +
          w(QStringLiteral(" Fone: ") + D(d.empresa.telefone, 14) + QStringLiteral("  O.S.: ") + E0(o.CODIGO, 6) +
            QStringLiteral("   Em.: ") + data(o.DATA) + QStringLiteral("  Hr.: ") + D(o.HORA, 5) + tecnico));
    }

    // Client lines of the boxed and work-sheet forms; `cidade` is the label of the second.
    void clienteCompacto(const QString& rotulo, const QString& cidade) {
        // The code comes from the client's row, not from the order. If the client was not found,
        // this line shows blanks, whereas the forms that print CODCLIENTE still show the code.
        l(w(rotulo) + CB + w(E(k.CODIGO, 6) + QLatin1Char(' ') + D(k.NOME, 40)) + C +
          w(QStringLiteral(" Endereco: ") + D(k.ENDERECO, 34) + QStringLiteral(" Bairro: ") + D(k.BAIRRO, 6)));
        l(w(cidade + D(k.CIDADE, 20) + QLatin1Char('/') + D(k.UF, 2) + QStringLiteral(" Cep: ") + D(k.CEP, 9) +
            QStringLiteral("  Fone: ") + D(k.TELEFONE1, 16) + QStringLiteral(" CPF/CNPJ: ") + D(k.CPF, 22) +
            QStringLiteral(" RG/IE: ") + D(k.RG, 25)));
    }

    QString enderecoCliente() const {
        // The separators are fixed text, so they print even when a part of the address is empty.
        // Callers fit the joined result into one width, not part by part.
        return k.ENDERECO + QLatin1Char(' ') + k.BAIRRO + QStringLiteral(" - ") + k.CIDADE + QLatin1Char('/') + k.UF +
               QStringLiteral("  CEP ") + k.CEP;
    }
    QString telefonesCliente() const {
        return k.TELEFONE1 + QStringLiteral(" / ") + k.CELULAR + QStringLiteral(" / ") + k.TELEFONE2 +
               QStringLiteral("        CPF/CNPJ: ") + k.CPF + QStringLiteral("      RG/IE: ") + k.RG;
    }

    void servicos(int linhas) {
        for (const ServicoImpressaoOS& v : d.servicos)
            l(C + w(E0(v.CODSERVICO, 6) + QStringLiteral(" | ") + D(v.SERVICO, 40) + QStringLiteral(" | ") +
                    D(v.COMPLEMENTO, 40) + QStringLiteral(" | ") + E(dinheiro(v.VALOR), 12) + QStringLiteral(" | ") +
                    E0(v.CODTECNICO, 6) + QLatin1Char(' ') + D(v.TECNICO, 20)));
        // Fills the table up to the form's row count so that what follows lands at the same
        // height: 3 services on a form of 24 rows leave 21 blank ones. More services than rows are
        // all printed, and the form simply grows.
        for (int n = int(d.servicos.size()); n < linhas; ++n)
            l(C + w(QStringLiteral("       |                                          |                         "
                                   "                 |              |           ")));
    }

    void totaisServicos() {
        l(C + w(QStringLiteral("SUBTOTAL DOS SERVICOS:   ") + E(dinheiro(o.SERVICO_SUBTOTAL), 12) +
                QStringLiteral("                DESCONTO S/ SERVICOS:   ") + E(dinheiro(o.SERVICO_DESCONTO), 12) +
                QStringLiteral("              TOTAL DOS SERVICOS:   ")) +
          CB + w(E(dinheiro(o.SERVICO_TOTAL), 12)));
    }

    void totaisOrdem(const QString& a, const QString& b, const QByteArray& passo) {
        // The last group applies only to the order's total, which lets each form choose how
        // strongly that figure stands out. The wording around the figures is passed in because it
        // differs between forms.
        l(C + w(a + E(dinheiro(o.SUBTOTAL), 12) + QStringLiteral("      DESCONTO:   ") + E(dinheiro(o.DESCONTO), 12) +
                QStringLiteral("    ACRESCIMO: ") + E(dinheiro(o.ACRESCIMO), 12) + b) +
          passo + w(E(dinheiro(o.TOTAL), 12)));
    }

    // The instalments while there is a crediário amount, else the payment means.
    void pagamento(const QByteArray& cabeca, const QByteArray& meios) {
        // The two layouts exclude each other. Cash received as a down payment is therefore not
        // shown as a payment means once part of the order is on credit.
        if (!o.MEIO_CREDIARIO.ehZero()) {
            l(cabeca + w(QStringLiteral("-------------------FATURAMENTO-----------------------|")));
            l(cabeca + w(QStringLiteral("No.--Vencimento---Documento-----Tipo--------Valor-R$-|")));
            for (const ParcelaImpressaoOS& p : d.parcelas)
                l(C + w(E0(QString::number(p.numero), 3) + QStringLiteral("  ") + D(data(p.vencimento), 10) +
                        QStringLiteral("   ") + D(p.documento, 13) + QLatin1Char(' ') + D(p.tipo, 9) +
                        QLatin1Char(' ') + E(mascarado(p.valor), 10) + QStringLiteral(" |")));
            return;
        }
        // Sight and post-dated cheques are added into one figure, and so are credit and debit
        // cards; the paper does not tell them apart.
        l(meios + w(QStringLiteral("Dinheiro.....: ") + E(dinheiro(o.MEIO_DINHEIRO), 12)));
        l(meios + w(QStringLiteral("Cheque.......: ") + E(dinheiro(o.MEIO_CHEQUEAP + o.MEIO_CHEQUEAV), 12)));
        l(meios + w(QStringLiteral("Cartao.......: ") + E(dinheiro(o.MEIO_CARTAODEB + o.MEIO_CARTAOCRED), 12)));
    }

    void assinaturaCliente() { l(C + w(regua(120, QStringLiteral("Assinatura do Cliente"), 95))); }

    // ---------------------------------------------------------------- 01

    void razao01() {
        cabecalhoCurto(false);
        l(h(136));
        clienteCompacto(QStringLiteral("Cliente..: "), QStringLiteral("Cidade: "));
        l(w(QStringLiteral("Solicit.: ") + D(o.SOLICITANTE, 20) + QStringLiteral("  Funcion: ") + D(d.atendente, 20) +
            QStringLiteral("  Obs.: ") + D(o.OBS, 20)));
        l(w(QStringLiteral("Aparelho: ") + D(o.MARCA, 23) + QStringLiteral("  Modelo: ") + D(o.MODELO, 15) +
            QStringLiteral(" Serial: ") + D(o.SERIAL, 15) + QStringLiteral("   Motivo: ") + D(o.DEFEITO, 40) +
            QLatin1Char('.')));
        l(w(QStringLiteral("Detectado: ") + D(o.DETECTADO, 80) + QStringLiteral("         Data/Previsao:") +
            D(data(o.DETECTADO_DATA), 10) + QStringLiteral(" hora:") + D(o.DETECTADO_HORA, 5)));
        // The box is 136 columns wide, like the rule above it: two corners, 2 + 70 + 6 of line, 48
        // of title and 8 of "VALOR-R$". Shortening the title would pull the right-hand corner out
        // of place.
        l(QByteArray("\xDA") + h(2) + w(QStringLiteral(" D E S C R I C A O   D O (S)  S E R V I C O (S) ")) + h(70) +
          "VALOR-R$" + h(6) + '\xBF');
        // Each row also adds up to 136: three bars, 113 columns of description and 20 of value. A
        // service without a value prints blanks instead of a zero.
        for (const ServicoImpressaoOS& v : d.servicos)
            l(VERT + w(QLatin1Char(' ') + D(v.SERVICO + QLatin1Char(' ') + v.COMPLEMENTO, 111) + QLatin1Char(' ')) +
              VERT + w(QStringLiteral("   ") + (v.VALOR.ehZero() ? brancos(16) : E(dinheiro(v.VALOR), 16)) +
                       QLatin1Char(' ')) +
              VERT);
        // The box holds at least 13 rows, so 2 services are followed by 11 blank ones.
        for (int n = int(d.servicos.size()); n < 13; ++n)
            l(VERT + w(brancos(113)) + VERT + w(brancos(20)) + VERT);
        const QByteArray fundo = QByteArray("\xC0") + h(134) + '\xD9';
        l(fundo);
        // The subtotal is worked out here from the other four figures: services 200.00, travel
        // 30.00, third parties 20.00 and a discount of 10.00 print 240.00. Each figure has eight
        // columns.
        l(w(QStringLiteral("TOTAL SERVIC.R$: ") + E(dinheiro(o.SERVICO_SUBTOTAL), 8) +
            QStringLiteral("  TOTAL DESLOC.R$: ") + E(dinheiro(o.DESLOC_TOTAL), 8) +
            QStringLiteral("  TOT.DESP.TERC.R$: ") + E(dinheiro(o.TERCEIRO_TOTAL), 8) +
            QStringLiteral("   DESC.S/SERV.(-).R$: ") + E(dinheiro(o.SERVICO_DESCONTO), 8) +
            QStringLiteral("  SUB-TOTAL.R$: ") +
            E(dinheiro(o.SERVICO_SUBTOTAL + o.DESLOC_TOTAL + o.TERCEIRO_TOTAL - o.SERVICO_DESCONTO), 8)));
        l(fundo);
        // Built once because either of the two loops below may be the one that prints it, beside
        // the first row of the receivables box.
        const QByteArray km = w(QStringLiteral("    KM INICIAL: ") + D(inteiro(o.KM_INICIAL), 10) +
                                QStringLiteral("     KM FINAL: ") + D(inteiro(o.KM_FINAL), 10) +
                                QStringLiteral(" Veiculo: ") + D(d.veiculo, 20));
        // The count carries over from the first loop to the second, so the box has at least four
        // rows. With two receivables, the first loop prints the vehicle text at n 1 and the second
        // adds two blank rows. With none, the second starts at n 0 and prints it there. Both kinds
        // of row are 36 columns wide inside, like the line that closes the box.
        int n = 0;
        for (const ReceberImpressaoOS& r : d.receber) {
            ++n;
            l(VERT + w(QLatin1Char(' ') + E0(QString::number(n), 2) + QStringLiteral("    ") + D(data(r.vencimento), 10) +
                       QStringLiteral("        ") + (r.atual.ehZero() ? brancos(9) : E(dinheiro(r.atual), 9)) +
                       QStringLiteral("  ")) +
              VERT + (n == 1 ? km : QByteArray()));
        }
        for (; n < 4; ++n)
            l(VERT + w(brancos(36)) + VERT + (n == 0 ? km : QByteArray()));
        l(QByteArray("\xC0") + h(36) + '\xD9' +
          w(QStringLiteral("         ----------Assinatura do Cliente---------   ---------- Assinatura da "
                           "Empresa---------")));
        l(w(QStringLiteral("Serv.executado em: ") + D(data(o.CONCLUSAO_DATA), 10) +
            QStringLiteral("              Obs.: Apos 90 dias  do orcamento, nao havendo procura, o mesmo passara a "
                           "pertencer a loja.")));
        // Two empty lines part this copy from the next. The form does not eject the page itself,
        // since several copies may share a sheet.
        l();
        l();
    }

    // ---------------------------------------------------------------- 07

    void carta07() {
        const EmpresaImpressaoOS& e = d.empresa;
        l(PN + w(D(e.fantasia, 20)) + C +
          w(QStringLiteral("  ") + D(QStringLiteral("Telefone: ") + e.telefone, 25) +
            QStringLiteral("                                                         Data..: ") + data(o.DATA)));
        // The time printed here comes from the print data, not from the order's own HORA.
        l(PC + w(D(e.endereco + QStringLiteral(" - ") + e.cidade + QStringLiteral(" - CEP ") + e.cep, 105) +
                 QStringLiteral("              Hora..:  ") + hora()));
        l(PC + w(regua(120)));
        l(PC + w(QStringLiteral("O R D E M   D E  S E R V I C O   No. ")) + PN + w(D(o.CODIGO, 6)) + C +
          w(QStringLiteral("                    ") + D(QStringLiteral("Atendente: ") + d.atendente, 46) +
            QStringLiteral("        ") + D(QStringLiteral("Tipo..: ") + o.TIPO, 15)));
        l(PC + w(regua(120)));
        // The code is taken from the order and the name from the client lookup, so the code still
        // prints when the client is not found.
        l(PC + w(QStringLiteral("Cliente...: ")) + MX + w(E0(o.CODCLIENTE, 6) + QLatin1Char(' ') + D(d.cliente, 32)));
        l(PC + w(QStringLiteral("Endereco..: ") + D(enderecoCliente(), 115)));
        l(PC + w(QStringLiteral("Telefones.: ") + D(telefonesCliente(), 115)));
        l(PC + w(QStringLiteral("Solicitan.: ") + D(o.SOLICITANTE, 115)));
        l(PC + w(regua(120)));
        l(PC + w(QStringLiteral("Equipamento - Marca: ")) + PCB + w(D(o.MARCA, 20)) + PC + w(QStringLiteral(" Modelo: ")) +
          PCB + w(D(o.MODELO, 30)) + PC + w(QStringLiteral(" Numero de Serie: ")) + PCB + w(D(o.SERIAL, 30)));
        l(PC + w(regua(120)));
        // The memos on this form are printed whole, without a width. A long text or one with
        // several lines lengthens the page, and nothing further down makes up for it.
        l(PC + w(QStringLiteral("Defeitos/Reclamacoes: ") + o.DEFEITO));
        l(PC + w(QStringLiteral("Tipo de Atendimento.: ") + o.ATENDIMENTO));
        l(PC + w(QStringLiteral("Observacoes/Inform..: ") + o.OBS));
        l(PC + w(regua(120)));
        l(PC + w(QStringLiteral("Detectado: ") + o.DETECTADO));
        l(PC + w(QStringLiteral("Data/Hora: ") + D(data(o.DETECTADO_DATA) + QStringLiteral(" / ") + o.DETECTADO_HORA, 25) +
                 QStringLiteral("  Tecnico: ") + D(d.detectado_tecnico, 25) + QStringLiteral("  Setor: ") +
                 D(d.setor, 30)));
        l(PC + w(regua(120)));
        l(PC + w(QStringLiteral("Intervencoes: ") + o.INTERVENCOES));
        l(PC + w(regua(120)));
        l(PC + w(QStringLiteral("CODIGO | DESCRICAO DO SERVICO                     | COMPLEMENTO                       "
                                "       |   VALOR - R$ | TECNICO   ")));
        l(PC + w(regua(120)));
        // The table has 24 rows here; the vehicle forms ask for 29 or 11 of the same rows.
        servicos(24);
        l(PC + w(regua(120)));
        totaisServicos();
        l(C + w(regua(120, QStringLiteral("TOTALIZACAO DA ORDEM DE SERVICO"), 48)));
        totaisOrdem(QStringLiteral("SUBTOTAL DOS O.S.:   "), QStringLiteral("      TOTAL DA O.S.:   "), MX);
        l(PC + w(regua(120)));
        pagamento(PC, PC);
        assinaturaCliente();
        // This form ejects its own page, so each copy starts on a fresh sheet and the caller must
        // not add another form feed.
        l(FF);
    }

    // ---------------------------------------------------------------- 10

    void personalizado10() {
        // Laid out on rules of 56 columns for narrow paper that is cut rather than ejected. Its
        // tables therefore list just the rows there are, with no filling up to a fixed height.
        const EmpresaImpressaoOS& e = d.empresa;
        l(PN + w(D(e.fantasia, 50)));
        l(PC + w(D(QStringLiteral("TELEFONE: ") + e.telefone, 25) + QStringLiteral("            DATA..: ") + data(o.DATA)));
        l(PC + w(D(e.endereco, 40)));
        l(PC + w(e.cidade + QStringLiteral(" - CEP ") + e.cep + QStringLiteral("          HORA..:  ") + hora()));
        l(PC + w(regua(56)));
        l(PC + w(QStringLiteral("      O R D E M   D E  S E R V I C O   No. ")) + PN + w(D(o.CODIGO, 6)));
        l(PC + w(D(QStringLiteral("      Atendente: ") + d.atendente, 25) + QStringLiteral("  ") +
                 D(QStringLiteral("Tipo..: ") + o.TIPO, 15)));
        l(PC + w(regua(56)));
        l(PC + w(QStringLiteral("CLIENTE...: ")) + MX + w(E0(o.CODCLIENTE, 6) + QLatin1Char(' ') + D(d.cliente, 32)));
        l(PC + w(QStringLiteral("ENDERECO..: ")) + MX + w(D(k.ENDERECO, 40)));
        l(PC + w(QStringLiteral("BAIRRO....: ")) + MX + w(D(k.BAIRRO, 25) + QStringLiteral(" CEP.: ")) + MX +
          w(D(k.CEP, 10)));
        l(PC + w(QStringLiteral("CIDADE....: ")) + MX + w(D(k.CIDADE, 30) + QStringLiteral(" UF..: ")) + MX + w(k.UF));
        l(PC + w(QStringLiteral("TELEFONES.: ")) + MX +
          w(D(k.TELEFONE1 + QStringLiteral(" / ") + k.CELULAR + QStringLiteral(" / ") + k.TELEFONE2, 40)));
        l(PC + w(QStringLiteral("CPF/CNPJ..: ")) + MX + w(D(k.CPF, 25) + QStringLiteral(" RG/IE: ")) + MX + w(D(k.RG, 10)));
        l(PC + w(QStringLiteral("SOLICITANTE.: ") + D(o.SOLICITANTE, 40)));
        l(PC + w(regua(56, QStringLiteral("LAUDO"), 26)));
        // Brand, model and serial are printed at whatever length they have. Only the fields
        // wrapped in D hold a fixed width on this form.
        l(PC + w(QStringLiteral("Marca.....: ")) + MX + w(o.MARCA) + MX + w(QStringLiteral(" Modelo.: ")) + MX +
          w(o.MODELO));
        l(PC + w(QStringLiteral("Nr.Serie..: ")) + MX + w(o.SERIAL));
        l(PC + w(QStringLiteral("Data Previssao..: ")) + MX + w(D(data(o.DETECTADO_DATA), 10)));
        l(PC + w(QStringLiteral("Defeito Aprese..: ")) + MX + w(o.DEFEITO));
        l(PC + w(QStringLiteral("Defeito Detect..: ")) + MX + w(o.DETECTADO));
        l(PC + w(QStringLiteral("Observacoes.....: ")) + MX + w(o.OBS));
        l(PC + w(regua(56)));
        l(PC + w(QStringLiteral("Tipo de Atendimento.: ") + o.ATENDIMENTO));
        l(PC + w(QStringLiteral("Observacoes/Inform..: ") + o.OBS));
        l(PC + w(QStringLiteral("Tecnico: ") + D(d.detectado_tecnico, 25) + QStringLiteral("  Setor: ") + D(d.setor, 30)));
        l(PC + w(QStringLiteral("*********************SERVICOS***************************")));
        l(PC + w(regua(56)));
        l(PC + w(QStringLiteral("CODIGO | DESCRICAO DO SERVICO            |   VALOR - R$|")));
        l(PC + w(regua(56)));
        // The complement and the technician of each service are left out here, as the narrow row
        // has room only for code, description and value.
        for (const ServicoImpressaoOS& v : d.servicos)
            l(C + w(E0(v.CODSERVICO, 6) + QStringLiteral(" | ") + D(v.SERVICO, 28) + QStringLiteral("   | ") +
                    E(dinheiro(v.VALOR), 12)));
        l(PC);
        l(PC + w(QStringLiteral("*********************PRODUTOS**************************")));
        l(PC + w(regua(56)));
        l(PC + w(QStringLiteral("QTDE   | DESCRICAO DO PRODUTO            |   VALOR - R$|")));
        l(PC + w(regua(56)));
        // the quantity's three characters: the number as typed, right-aligned
        for (const ProdutoImpressaoOS& p : d.produtos)
            l(C + w(E(core::FloatToStr(p.QTDE), 3) + QStringLiteral(" | ") + D(p.PRODUTO, 31) + QStringLiteral("   | ") +
                    E(dinheiro(p.TOTAL), 12)));
        l(PC + w(regua(56)));
        l(PC);
        l(PC + w(QStringLiteral("Intervencoes(Observacoes do Tecnico): ") + o.INTERVENCOES));
        l(PC + w(regua(56)));
        for (int i = 0; i < 4; ++i)
            l(PC);
        l(PC + w(regua(56)));
        l(PC);
        l(C + w(regua(56, QStringLiteral("TOTALIZACAO DA ORDEM DE SERVICO"), 14)));
        l(C + w(QStringLiteral("SUBTOTAL DA O.S.: ") + E(dinheiro(o.SERVICO_SUBTOTAL), 12) +
                QStringLiteral("      DESCONTO: ") + E(dinheiro(o.SERVICO_DESCONTO), 8) + QStringLiteral("  ACRESCIMO: ") +
                E(dinheiro(o.ACRESCIMO), 12) + QStringLiteral("      TOTAL DA O.S.:   ")) +
          MX + w(E(dinheiro(o.SERVICO_TOTAL), 8)));
        l(PC + w(regua(56)));
        pagamento(PC, PC);
        for (int i = 0; i < 3; ++i)
            l();
        l(C + w(regua(56)));
        l(C + w(QStringLiteral("                 Assinatura do Tecnico")));
        for (int i = 0; i < 3; ++i)
            l();
        l(C + w(regua(56)));
        l(C + w(QStringLiteral("                 Assinatura do Cliente")));
        // Feeds the paper on past the signature label before the cut.
        for (int i = 0; i < 4; ++i)
            l();
        l(CORTE);
    }

    // ------------------------------------------------------ auto-parts forms

    void veiculoCompleto(const QString& gauge) {
        l(C + w(QStringLiteral("Marca/Mode: ")) + CB + w(D(o.MARCA, 120)));
        // The vehicle forms read the order's general fields in another sense: MODELO goes under
        // the year and model, and SERIAL is the plate.
        l(C + w(QStringLiteral("Ano/Modelo: ") + D(o.MODELO + QStringLiteral("           Placa: ") + o.SERIAL +
                                                         QStringLiteral("       Chassi: ") + o.CHASSI,
                                                     120)));
        // COMBUSTIVEL holds the fuel only on vehicle orders. Closing a general order stores its
        // cash-book mark in the same field, so these forms suit vehicle orders alone.
        l(C + w(QStringLiteral("Combustiv.: ") +
                D(o.COMBUSTIVEL +
                      QStringLiteral("                                                          Nivel do Comustivel:   ") +
                      gauge,
                  120)));
    }

    void veiculoCompacto(const QString& gauge) {
        // The same data on a single line. The fuel text has 40 columns, of which the label takes 8
        // and the gauge 21, so the gauge fits whole only while the fuel name has at most 11
        // characters.
        l(C + w(QStringLiteral("Marca/Mode: ")) + CB + w(D(o.MARCA, 20)) + C +
          w(QStringLiteral("Ano/Mod: ") +
            D(o.MODELO + QStringLiteral(" Placa: ") + o.SERIAL + QStringLiteral(" Chassi: ") + o.CHASSI, 45)) +
          C + w(QStringLiteral("Combust.: ") + D(o.COMBUSTIVEL + QStringLiteral(" Nivel: ") + gauge, 40)));
    }

    void laudo() {
        l(C + w(QStringLiteral("Data......: ") + D(data(o.DETECTADO_DATA), 10) +
                QStringLiteral("      Tecnico Responsavel: ") + D(d.detectado_tecnico, 30) +
                QStringLiteral("    Setor: ") + D(d.setor, 20)));
    }

    void cabecaServicos() {
        l(C + w(QStringLiteral("CODIGO-|-DESCRICAO DO SERVICO---------------------|-COMPLEMENTO-----------------"
                               "-------------|---VALOR - R$-|-TECNICO---")));
    }

    void gradeVazia(int linhas) {
        l(C + w(QStringLiteral("  CODIGO  | DESCRICAO DO SERVICO                                                 "
                               "                 | TECNICO             ")));
        // The three runs of 10, 87 and 21 dashes and the two bars make 120 columns, the length of
        // the rules around the grid.
        const QString vazia =
            QString(10, QLatin1Char('-')) + QLatin1Char('|') + QString(87, QLatin1Char('-')) + QLatin1Char('|') +
            QString(21, QLatin1Char('-'));
        for (int i = 0; i < linhas; ++i)
            l(C + w(vazia));
    }

    // A date to be filled in by hand. It returns bytes, not text, because it mixes converted text
    // with raw line characters.
    QByteArray dataManual() const { return w(QStringLiteral("Data: ")) + h(4) + '/' + h(4) + '/' + h(8); }

    void fechada02(const QString& gauge) {
        const EmpresaImpressaoOS& e = d.empresa;
        l(N + w(Ce(e.fantasia, 80)));
        l(C + w(Ce(e.endereco + QStringLiteral(" - ") + e.cidade + QStringLiteral(" - CEP ") + e.cep +
                       QStringLiteral(" - Telefone: ") + e.telefone,
                   137)));
        l(C + w(regua(120)));
        // These two labels have accents but no fixed width, so they pass through tiraacento;
        // otherwise w() would send the Windows-1252 letters unchanged.
        l(C + w(QStringLiteral("O R D E M   D E   S E R V I C O   N ") + core::tiraacento(QStringLiteral("º :  "))) + N +
          w(E0(o.CODIGO, 6)) + C +
          w(QStringLiteral("  ATEND.: ") + D(o.ATENDIMENTO, 11) + QStringLiteral("   ") +
            core::tiraacento(QStringLiteral("Emissão: ")) + Ce(data(o.DATA) + QStringLiteral("   ") + hora(), 20) +
            QStringLiteral("  ") + D(QStringLiteral("Atend.: ") + d.atendente, 28)));
        l(C + w(regua(120, QStringLiteral("DADOS DO CLIENTE"), 66)));
        l(C + w(QStringLiteral("Cliente...: ")) + CB + w(E0(o.CODCLIENTE, 6) + QLatin1Char(' ') + D(d.cliente, 32)));
        // Address and telephones are each joined first and then fitted into 115 columns as a
        // whole, so a short street leaves more room for the city.
        l(C + w(QStringLiteral("Endereco..: ") + D(enderecoCliente(), 115)));
        l(C + w(QStringLiteral("Telefones.: ") + D(telefonesCliente(), 115)));
        l(C + w(regua(120, QStringLiteral("DADOS DE IDENTIFICACAO DO VEICULO"), 59)));
        veiculoCompleto(gauge);
        l(C + w(regua(120, QStringLiteral("SOLICITACOES / DEFEITOS / RECLAMACOES"), 56)));
        l(C + w(o.DEFEITO));
        l(C + w(regua(120, QStringLiteral("PARCECER TECNICO / DEFEITOS DETECTADOS"), 56)));
        l(C + w(o.DETECTADO));
        l(C + w(QStringLiteral(" ")));
        laudo();
        l(C + w(regua(120, QStringLiteral("SERVICOS EXECUTADOS"), 68)));
        cabecaServicos();
        // With 29 rows this is the longest service table of the text forms, which leaves the sheet
        // to a single copy.
        servicos(29);
        l(C + w(regua(120)));
        totaisServicos();
        l(C + w(regua(120, QStringLiteral("TOTALIZACAO DA ORDEM DE SERVICO"), 48)));
        totaisOrdem(QStringLiteral("SUBTOTAL DOS O.S.:   "), QStringLiteral("        TOTAL DA O.S.:   "), N);
        // The payment means are given no mode group of their own, so they print in the mode last
        // set, which is the N sent with the total just above. The instalment table is given C.
        pagamento(C, QByteArray());
        assinaturaCliente();
    }

    void aberta03(const QString& gauge) {
        // The sheet for an order still in progress: client, vehicle and complaint are printed,
        // while findings, services, dates and signature are left as ruled space. Services already
        // entered in the order are not listed here.
        cabecalhoCurto(false);
        l(C + w(regua(120, QStringLiteral("DADOS DO CLIENTE"), 66)));
        clienteCompacto(QStringLiteral("Cliente..: "), QStringLiteral("Cidade: "));
        l(C + w(regua(120, QStringLiteral("DADOS DE IDENTIFICACAO DO VEICULO"), 59)));
        veiculoCompleto(gauge);
        l(C + w(regua(120, QStringLiteral("SOLICITACOES / DEFEITOS / RECLAMACOES"), 56)));
        l(C + w(o.DEFEITO));
        l(C + w(QStringLiteral(" ")));
        l(C + w(regua(120, QStringLiteral("PARCECER TECNICO / DEFEITOS DETECTADOS"), 56)));
        // Five rules serve as writing lines for the technician's findings.
        for (int i = 0; i < 5; ++i)
            l(C + w(regua(120)));
        l(C + w(QStringLiteral("Data......:      /     /                     Tecnico Responsavel:                     "
                               "                Setor:            ")));
        l(C + w(regua(120)));
        l(C + w(QStringLiteral(" ")));
        l(C + w(regua(120, QStringLiteral("SERVICOS EXECUTADOS / A EXECUTAR"), 62)));
        gradeVazia(22);
        l(C + w(QStringLiteral(" ")));
        l(C + w(regua(120)));
        l(C + w(QStringLiteral(" ")));
        l(C + w(QStringLiteral("Autorizo a realizacao dos servicos citados nesta Ordem,")));
        l(C + w(QStringLiteral(" ")));
        l(C + dataManual() + w(QStringLiteral("    Assinatura: ")) + h(35));
    }

    void razaoAberta08(const QString& gauge) {
        // The shorter sibling of the open form: three writing lines, a grid of 10 rows and the
        // vehicle on one line, so that copies can follow each other on a page.
        cabecalhoCurto(true);
        l(C + w(regua(120)));
        clienteCompacto(QStringLiteral("Cliente: "), QStringLiteral("Cidade.: "));
        l(w(QStringLiteral("Solicit: ") + D(o.SOLICITANTE, 20) + QStringLiteral("  Funcion: ") + D(d.atendente, 20)));
        l(C + w(regua(120, QStringLiteral("DADOS DE IDENTIFICACAO DO VEICULO"), 59)));
        veiculoCompacto(gauge);
        l(C + w(regua(120, QStringLiteral("SOLICITACOES / DEFEITOS / RECLAMACOES"), 56)));
        l(C + w(o.DEFEITO));
        l(C + w(regua(120, QStringLiteral("PARCECER TECNICO / DEFEITOS DETECTADOS"), 56)));
        for (int i = 0; i < 3; ++i)
            l(C + w(regua(120)));
        l(C + w(QStringLiteral("Data......: ")) + h(4) + '/' + h(4) + '/' + h(8) +
          w(QStringLiteral("        Tecnico Responsavel:")) + h(35) + w(QStringLiteral(" Setor:")) + h(20));
        l(C + w(regua(120, QStringLiteral("SERVICOS EXECUTADOS / A EXECUTAR"), 62)));
        gradeVazia(10);
        l();
        l(C + w(QStringLiteral("Autorizo a realizacao dos servicos citados nesta Ordem.     ")) + dataManual() +
          w(QStringLiteral("    Assinatura: ")) + h(20));
        // The blank lines separate this copy from the next; the page is ejected once, after the
        // last copy.
        for (int i = 0; i < 3; ++i)
            l();
    }

    void razaoFechada09(const QString& gauge) {
        cabecalhoCurto(true);
        l(C + w(regua(120)));
        l(w(QStringLiteral("Cliente.: ")) + CB + w(E(k.CODIGO, 6) + QLatin1Char(' ') + D(k.NOME, 40)) + C +
          w(QStringLiteral("Solicit: ") + D(o.SOLICITANTE, 20) + QStringLiteral("  Atend: ") + D(d.atendente, 20)));
        // Address, telephone and documents share one width of 115 columns, so a long address takes
        // room from the documents at the end.
        l(w(QStringLiteral("Endereco: ") +
            D(k.ENDERECO + QLatin1Char(' ') + k.BAIRRO + QStringLiteral(" - ") + k.CIDADE + QLatin1Char('/') + k.UF +
                  QStringLiteral("  Fone: ") + k.TELEFONE1 + QStringLiteral("  CPF/CNPJ: ") + k.CPF +
                  QStringLiteral(" RG/IE: ") + k.RG,
              115)));
        l(C + w(regua(120, QStringLiteral("DADOS DE IDENTIFICACAO DO VEICULO"), 59)));
        veiculoCompacto(gauge);
        // To save height, both memos start on the same line as their labels. Since they have no
        // fixed width, a long text still runs on.
        l(C + w(QStringLiteral("SOLICITACOES / DEFEITOS /  RECLAMACOES: ")) + C + w(o.DEFEITO));
        l(C + w(QStringLiteral("PARCECER TECNICO / DEFEITOS DETECTADOS: ")) + C + w(o.DETECTADO));
        laudo();
        cabecaServicos();
        servicos(11);
        l(C + w(regua(120)));
        totaisServicos();
        l(C + w(regua(120)));
        totaisOrdem(QStringLiteral("SUBTOTAL DA O.S.:    "), QStringLiteral("        TOTAL DA O.S.:   "), N);
        pagamento(C, C);
        assinaturaCliente();
        for (int i = 0; i < 3; ++i)
            l();
    }
};

}  // namespace

QString marcadorCombustivel(std::optional<double> nivel) {
    QString r = QStringLiteral("|----|----|----|----|");
    // A missing level counts as 0, and the clamp keeps the position inside the 21 characters: 130
    // would otherwise point at index 26.
    const double v = std::clamp(nivel.value_or(0), 0.0, 100.0);
    // Each step of 5 is one character, rounded up so that any fuel at all shows. 12 gives
    // ceil(2.4) = 3, 50 lands on the middle bar at 10 and 100 on the last at 20. At 0 no mark is
    // drawn, so index 0 always remains a bar.
    if (v > 0)
        r[int(std::ceil(v / 5))] = QLatin1Char('X');
    return r;
}

// Builds the bytes without touching a printer. Where the page is ejected depends on the form: the
// half-page forms put all copies in one stream and eject once, while the letter form and the
// narrow one end each copy themselves.
std::optional<QByteArray> montarImpressaoOS(ModeloOS modelo, const DadosImpressaoOS& dados, int copias) {
    Saida s(dados);
    switch (modelo) {
    case ModeloOS::Razao01:
        for (int i = 0; i < copias; ++i)
            s.razao01();
        s.l(FF);
        break;
    case ModeloOS::Carta07:
        for (int i = 0; i < copias; ++i)
            s.carta07();
        break;
    case ModeloOS::Personalizado10:
        for (int i = 0; i < copias; ++i)
            s.personalizado10();
        break;
    case ModeloOS::Fechada02:
        // This form and the open one below are written once, whatever value copias has.
        s.fechada02(marcadorCombustivel(dados.ordem.COMBUSTIVEL_NIVEL));
        s.l(FF);
        break;
    case ModeloOS::Aberta03:
        s.aberta03(marcadorCombustivel(dados.ordem.COMBUSTIVEL_NIVEL));
        s.l(FF);
        break;
    case ModeloOS::RazaoAberta08:
    case ModeloOS::RazaoFechada09: {
        // The gauge is the same for every copy, so it is worked out once before the loop.
        const QString gauge = marcadorCombustivel(dados.ordem.COMBUSTIVEL_NIVEL);
        for (int i = 0; i < copias; ++i)
            modelo == ModeloOS::RazaoAberta08 ? s.razaoAberta08(gauge) : s.razaoFechada09(gauge);
        s.l(FF);
        break;
    }
    // Forms that are not text forms yield an empty optional, which is different from an empty
    // stream.
    default: return std::nullopt;
    }
    return s.s.bytes();
}

// Tells which text forms a business type may print: the vehicle forms need ramo 3, the general
// ones suit any. A form newly handled by montarImpressaoOS must be listed here too, or imprimirOS
// drops it.
bool modeloTextoImprime(ModeloOS modelo, int ramo) {
    switch (modelo) {
    case ModeloOS::Razao01:
    case ModeloOS::Carta07:
    case ModeloOS::Personalizado10: return true;
    case ModeloOS::Fechada02:
    case ModeloOS::Aberta03:
    case ModeloOS::RazaoAberta08:
    case ModeloOS::RazaoFechada09: return ramo == 3;
    default: return false;
    }
}

bool modeloPaginaImprime(ModeloOS modelo, int ramo) {
    // The two page-drawn forms are the ones montarImpressaoOS does not build, so this function and
    // modeloTextoImprime never both accept the same model.
    return (modelo == ModeloOS::A4_05 || modelo == ModeloOS::Laser06) && (ramo == 1 || ramo == 3);
}

// For ramo 3, settings 3 and 10 each stand for a pair, and the order's state picks the closed or
// the open form. Elsewhere a setting from 0 to 9 is returned as it is, so 10 with another ramo
// gives -1, meaning that no form is preselected.
int modeloPreselecionado(int tiponota, int ramo, bool fechada) {
    if (ramo == 3 && tiponota == 3)
        return int(fechada ? ModeloOS::Fechada02 : ModeloOS::Aberta03);
    if (ramo == 3 && tiponota == 10)
        return int(fechada ? ModeloOS::RazaoFechada09 : ModeloOS::RazaoAberta08);
    return tiponota >= 0 && tiponota <= 9 ? tiponota : -1;
}

void imprimirOS(const QString& porta, ModeloOS modelo, int ramo, const DadosImpressaoOS& dados, int copias) {
    // A form that does not suit the business type returns without printing and without an error,
    // so a caller that wants to tell the user has to ask modeloTextoImprime first.
    if (!modeloTextoImprime(modelo, ramo))
        return;
    if (const std::optional<QByteArray> bytes = montarImpressaoOS(modelo, dados, copias))
        platform::imprimirBruto(porta, *bytes);
}

// Collects what the forms need, so that building the bytes requires no database. doBanco decides
// only where the instalments come from: the stored receivables, or the plan still held by the
// screen. Client, names, products and the receivables box are read from the database in both
// cases.
DadosImpressaoOS lerDadosImpressao(db::Conexao& conexao, const Ordem& ordem, bool doBanco,
                                   const std::vector<financeiro::LinhaPlano>& plano) {
    DadosImpressaoOS d;
    d.ordem = ordem.ordem;
    const OrdemServico& o = d.ordem;
    // An empty code skips the query, and a code that resolves to nothing prints as a blank name.
    // The lookups keep their filters, so a technician who is no longer active or no longer marked
    // as one appears without a name.
    auto nome = [&](auto busca, const QString& codigo) {
        if (codigo.isEmpty())
            return QString();
        const std::optional<Nomeado> n = busca(conexao, codigo);
        return n ? n->nome : QString();
    };
    d.atendente = nome(atendente, o.CODATENDENTE);
    d.detectado_tecnico = nome(tecnico, o.DETECTADO_CODTECNICO);
    d.setor = nome(setor, o.CODSETOR);
    d.veiculo = nome(veiculoProprio, o.CODVEICULO);
    {
        db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, TELEFONE1, "
                                               "TELEFONE2, CELULAR, CPF, RG from c000007 where CODIGO = :c"));
        q.param(QStringLiteral("c"), o.CODCLIENTE);
        // If the client is missing, the whole client block stays empty and printing still goes on.
        if (q.proxima()) {
            auto t = [&](const char* c) { return q.texto(QString::fromLatin1(c)); };
            d.cli = {t("CODIGO"), t("NOME"),      t("ENDERECO"),  t("BAIRRO"),  t("CIDADE"), t("UF"),
                     t("CEP"),    t("TELEFONE1"), t("TELEFONE2"), t("CELULAR"), t("CPF"),    t("RG")};
            d.cliente = d.cli.NOME;
        }
    }
    for (const ServicoOS& s : ordem.servicos)
        d.servicos.append({s.CODSERVICO, s.SERVICO, s.COMPLEMENTO, s.VALOR, s.CODTECNICO, nome(tecnico, s.CODTECNICO)});
    {
        // Products are read from the stored movements, not from the order in memory, so a line not
        // yet saved does not appear. The left join keeps a movement whose product is no longer in
        // the catalogue.
        db::Consulta q(conexao, QStringLiteral("select m.QTDE, m.TOTAL, p.PRODUTO from c000032 m left join c000025 p "
                                               "on p.CODIGO = m.CODPRODUTO where m.CODNOTA = :c and m.MOVIMENTO = 9 "
                                               "order by m.CODIGO"));
        q.param(QStringLiteral("c"), o.CODIGO);
        while (q.proxima())
            d.produtos.append({q.real(QStringLiteral("QTDE")), q.texto(QStringLiteral("PRODUTO")),
                               q.moeda(QStringLiteral("TOTAL"))});
    }
    {
        db::Consulta q(conexao, QStringLiteral("select CODIGO, DATA_VENCIMENTO, DOCUMENTO, TIPO, VALOR_ORIGINAL, "
                                               "VALOR_ATUAL from c000049 where CODVENDA = :v order by CODIGO"));
        // The receivables are found by the order code followed by "s": order 000123 looks for
        // "000123s".
        q.param(QStringLiteral("v"), o.CODIGO + QLatin1Char('s'));
        int n = 0;
        // One pass fills two lists. The receivables box takes the current value of each row; the
        // instalment table takes the original value, and only when doBanco is set.
        while (q.proxima()) {
            const QDate venc = q.dataHora(QStringLiteral("DATA_VENCIMENTO")).date();
            d.receber.append({venc, q.moeda(QStringLiteral("VALOR_ATUAL"))});
            // The numbers count the rows in the order of their codes, before the sort below, which
            // touches only the receivables box.
            if (doBanco)
                d.parcelas.append({++n, venc, q.texto(QStringLiteral("DOCUMENTO")), q.texto(QStringLiteral("TIPO")),
                                   q.moeda(QStringLiteral("VALOR_ORIGINAL"))});
        }
        // Sorted by due date for the box; rows due on the same day keep the order of their codes.
        std::stable_sort(d.receber.begin(), d.receber.end(),
                         [](const ReceberImpressaoOS& a, const ReceberImpressaoOS& b) { return a.vencimento < b.vencimento; });
    }
    // The screen's rows bring their own numbers and documents, so a closing can be printed with a
    // plan that differs from what is stored.
    if (!doBanco)
        for (const financeiro::LinhaPlano& p : plano)
            d.parcelas.append({p.PRESTACAO, p.VENCIMENTO.date(), p.DOCUMENTO, p.TIPO, p.VALOR});
    return d;
}

}  // namespace os
