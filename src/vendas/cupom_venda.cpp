/*
 * Builds the text and control bytes of a sale's roll receipt in four layouts and sends them to the
 * receipt printer. montarCupom wraps the caller's record and format in a Cupom, whose copia writes
 * the blocks from header to signature into one buffer. The layout letter picks widths and wording:
 * the ruler is 49 columns in A, 46 in B and D and 52 in C, and field widths are tuned to it.
 * Building leaves the record untouched, so repeated copies come out alike.
 */
#include "vendas/cupom_venda.h"

#include "core/codigo_pagina.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "platform/impressora_bruta.h"

#include <algorithm>

namespace vendas {

namespace {

using core::Moeda;

// ESC/P: condensed with double strike and double width off; normal width
// with double strike on.
const QByteArray P1("\x0F\x1B\x48\x14", 4);
const QByteArray P2("\x12\x1B\x47\x14", 4);

// The letter is the mode handed to texto_justifica and n the field width; the column sums below
// count on results of exactly n characters.
QString E(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("E")); }
QString D(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("D")); }
QString C(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("C")); }
QString E0(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral("0"), QStringLiteral("E")); }
QString brancos(int n) { return QString(n, QLatin1Char(' ')); }
QString tracos(int n) { return QString(n, QLatin1Char('-')); }

// Keeps references to the record and the format, so both must outlive it.
class Cupom {
public:
    // The time is cut, not rounded: 14:05:59 prints as 14:05.
    Cupom(ModeloCupom m, const DadosCupom& d, const FormatoCupom& f, const QTime& h)
        : m_(m), d_(d), f_(f), hora_(h.toString(QStringLiteral("hh:mm:ss")).left(5)) {}

    void copia(core::TextoImpressora& s) const {
        cabecalho(s);
        regua(s);
        linhaVenda(s);
        regua(s);
        cliente(s);
        itens(s);
        regua(s);
        linha(s, subtotalRotulo() + E(valor(d_.subtotal), 10));
        pagamento(s);
        // The instalment table depends on the Crediario amount, not on the list: rows with a zero
        // amount are not printed, and an amount without rows still prints the headings.
        if (!d_.meios[Crediario].ehZero())
            prestacoes(s);
        assinatura(s);
        for (int i = 0; i < f_.subirPapel; ++i)
            linha(s, {});
        if (m_ == ModeloCupom::A)
            for (int i = 0; i < 3; ++i)
                s.linha();
    }

private:
    ModeloCupom m_;
    const DadosCupom& d_;
    const FormatoCupom& f_;
    QString hora_;

    bool a() const { return m_ == ModeloCupom::A; }
    bool c() const { return m_ == ModeloCupom::C; }
    bool estreito() const { return m_ == ModeloCupom::B || m_ == ModeloCupom::D; }

    // The fitted fields already hold the printer's codes of their accented
    // letters as Windows-1252 characters, so they go out byte for byte.
    static void linha(core::TextoImpressora& s, const QString& t, const QByteArray& prefixo = P1) {
        // The prefix goes out with each line, so the line after the P2 title returns to condensed
        // print without a separate reset.
        s.controle(prefixo).controle(core::paraWindows1252(t)).linha();
    }
    QString valor(const Moeda& v) const { return core::textoMascara(v, f_.mascaraValor); }
    QString quantidade(double q) const { return core::textoMascara(Moeda::deDouble(q), f_.mascaraQtde); }
    void regua(core::TextoImpressora& s) const { linha(s, tracos(a() ? 49 : c() ? 52 : 46)); }

    void cabecalho(core::TextoImpressora& s) const {
        const EmitenteCupom& e = d_.emitente;
        const QString endereco = e.endereco + QStringLiteral(" - ") + e.bairro;
        const QString cidade = e.cidade + QLatin1Char('/') + e.uf + QStringLiteral(" - CEP ") + e.cep;
        const QString telefone = QStringLiteral("Telefone: ") + e.telefone;
        // B and D print all four lines and stop here; below, C also prints all four, while A
        // leaves out address and city.
        if (estreito()) {
            linha(s, C(e.fantasia, 46));
            linha(s, C(endereco, 46));
            linha(s, C(cidade, 46));
            linha(s, C(telefone, 46));
            return;
        }
        linha(s, C(e.fantasia, 30), P2);
        if (c()) {
            linha(s, C(endereco, 52));
            linha(s, C(cidade, 52));
        }
        linha(s, C(telefone, 52));
    }

    void linhaVenda(core::TextoImpressora& s) const {
        const bool largo = !estreito();
        // In B and D the pieces fill the ruler: 4 + 6 + 6 + 10 + 1 + 5 + 5 + 9 = 46, so a longer
        // label must take its room from the seller's field.
        linha(s, QStringLiteral("No. ") + E0(d_.codigo, 6) + (largo ? QStringLiteral("  Emis: ") : QStringLiteral("  Em: ")) +
                     E(d_.data, 10) + QLatin1Char(' ') + E(hora_, 5) +
                     (largo ? QStringLiteral("  Vd: ") : QStringLiteral("  Vd:")) + D(d_.vendedor, largo ? 13 : 9));
    }

    void cliente(core::TextoImpressora& s) const {
        const ClienteCupom& k = d_.cliente;
        // The code is compared as stored, before E0 pads it; C and D print k.nome even for this
        // client.
        const QString nome = (k.codigo == QLatin1String("999999") && (a() || m_ == ModeloCupom::B)) ? d_.retirado : k.nome;
        if (a())
            linha(s, QStringLiteral("Cliente: ") + E0(k.codigo, 6) + QLatin1Char(' ') + D(nome, 29));
        else
            linha(s, QStringLiteral("Cliente...: ") + E0(k.codigo, 6) + QLatin1Char(' ') + D(nome, c() ? 32 : 26));
        // Each label has 11 characters, so the values line up: 11 + 36 = 47 columns in A, 11 + 1 +
        // 39 = 51 in C, 11 + 1 + 33 = 45 in B and D.
        const int w = a() ? 36 : c() ? 39 : 33;
        const QString fone = (a() || m_ == ModeloCupom::B) ? QStringLiteral("Telefones.:") : QStringLiteral("Tefones...:");
        const QString depois = a() ? QString() : QStringLiteral(" ");
        const std::pair<QString, QString> linhas[] = {
            {QStringLiteral("Endereco..:"), k.endereco + QLatin1Char(' ') + k.bairro},
            {QStringLiteral("Cid/UF/CEP:"), k.cidade + QLatin1Char('/') + k.uf + QStringLiteral("  ") + k.cep},
            {fone, k.telefone1 + QLatin1Char('/') + k.celular + QLatin1Char('/') + k.telefone2},
            {QStringLiteral("CPF/CNPJ..:"), k.cpf},
            {QStringLiteral("RG/IE.....:"), k.rg},
        };
        for (const auto& [rotulo, texto] : linhas)
            linha(s, rotulo + depois + D(texto, w));
    }

    void itens(core::TextoImpressora& s) const {
        regua(s);
        linha(s, a()   ? QStringLiteral("PRODUTO        QTDE.   X   UNITARIO  =  VLR.TOTAL")
                 : c() ? QStringLiteral("P R O D U T O     QTDE.   X   UNITARIO  =  VLR.TOTAL")
                       : QStringLiteral("P R O D U T O  QTDE. X  UNITARIO  =  VLR.TOTAL"));
        regua(s);
        // Name and serial share n columns: in A a 10-character serial leaves 26 for the name. Code
        // and blanks add 8, giving 44 columns in A, 52 in C and 46 in B and D.
        const int n = a() ? 36 : c() ? 44 : 38;
        // Indent and separators are balanced so that the amounts line fills the ruler: 9 + 11 + 1
        // + 2 + 3 + 10 + 3 + 10 = 49 in A. D has one column less indent than B because its equals
        // sign is one wider.
        const int recuo = a() || c() ? 9 : m_ == ModeloCupom::B ? 7 : 6;
        const int q = a() || c() ? 11 : 10;
        const QString vezes = c() ? QStringLiteral("   X ") : QStringLiteral(" X ");
        const QString igual = a() || m_ == ModeloCupom::B ? QStringLiteral(" = ") : QStringLiteral("  = ");
        for (const ItemCupom& i : d_.itens) {
            // The serial column holds 30 characters, so the name keeps at least six.
            const QString serial = core::tiraacento(i.serial.left(30));
            linha(s, E0(i.codproduto, 6) + QLatin1Char(' ') + D(i.produto, n - int(serial.size())) + QLatin1Char(' ') + serial);
            linha(s, brancos(recuo) + E(quantidade(i.qtde), q) + QLatin1Char(' ') + D(i.numeracao, 2) + vezes +
                         E(valor(i.unitario), 10) + igual + E(valor(i.total), 10));
        }
    }

    QString subtotalRotulo() const {
        if (a())
            return QStringLiteral(" ** Meios de Pagamento ** | SUBTOTAL  |");
        if (c())
            return QStringLiteral("  ** Meios de  Pagamento **  | SUBTOTAL  |");
        return QStringLiteral("** Meios de Pagamento**| SUBTOTAL  |");
    }

    // The label of a means on payment line k (1 to 6).
    QString rotulo(int meio, int k) const {
        if (a()) {
            switch (meio) {
            case Dinheiro: return QStringLiteral("Dinheiro .... R$");
            case ChequeAVista: return QStringLiteral("Cheque  Vista R$");
            case ChequeAPrazo: return QStringLiteral("Cheque  Prazo R$");
            case CartaoCredito: return QStringLiteral("Cartao Credito R$");
            case CartaoDebito: return k <= 4 ? QStringLiteral("Cartao Debito .R$") : QStringLiteral("Cartao Debito R$");
            default: return k <= 2 ? QStringLiteral("Crediario ... R$") : QStringLiteral("Crediario ....R$");
            }
        }
        // Both tables are indexed by MeioCupom, so their order must follow the enum.
        static const char* const b[] = {"Dinheiro . R$", "Ch.Vista . R$", "Ch.Prazo . R$",
                                        "C.Credito. R$", "C.Debito . R$", "Crediario. R$"};
        static const char* const cc[] = {"Dinheiro ....... R$", "Cheque a Vista . R$", "Cheque a Prazo . R$",
                                         "Cartao Credito . R$", "Cartao Debito .. R$", "Crediario ...... R$"};
        if (c())
            return QString::fromLatin1(cc[meio]);
        if (m_ == ModeloCupom::D && meio == Dinheiro)
            return QStringLiteral("Dinheiro. R$");
        return QString::fromLatin1(b[meio]);
    }

    // The right-hand column of line k, starting with its bar.
    QString direita(int k) const {
        switch (k) {
        case 1: return QStringLiteral("| DESCONTO  |") + E(valor(d_.desconto), 10);
        case 2: return QStringLiteral("| ACRESCIMO |") + E(valor(d_.acrescimo), 10);
        case 3: return QStringLiteral("|") + tracos(22);
        case 4: return QStringLiteral("| T O T A L |") + E(valor(d_.total), 10);
        default: return QStringLiteral("|");
        }
    }

    QString comMeio(int meio, const Moeda& v, int k) const {
        // Label, value and blank put the bar in a fixed column: in A 16 + 9 + 1 or 17 + 9 = 26, in
        // C 19 + 9 + 1 = 29.
        const QString r = rotulo(meio, k);
        // The two longer card labels of A take the blank before the bar.
        return r + E(valor(v), 9) + (a() && r.size() == 17 ? QString() : QStringLiteral(" ")) + direita(k);
    }

    void pagamento(core::TextoImpressora& s) const {
        // A working copy, because printed means are zeroed in it and the record must serve the
        // next copy too.
        std::array<Moeda, 6> resta = d_.meios;
        const int vazio = a() ? 26 : c() ? 29 : 23;
        for (int k = 1; k <= 6; ++k) {
            // Starting at k - 1 skips nothing: each line clears the first means it finds, so after
            // line k the entry at index k - 1 is zero.
            int meio = k - 1;
            while (meio < 6 && resta[meio].ehZero())
                ++meio;
            if (meio < 6) {
                linha(s, comMeio(meio, resta[meio], k));
                resta[meio] = Moeda();
            } else if (k == 1) {
                linha(s, comMeio(Crediario, d_.meios[Crediario], 1));
            } else if (k <= 4) {
                linha(s, brancos(vazio) + direita(k));
            }
        }
    }

    void prestacoes(core::TextoImpressora& s) const {
        regua(s);
        linha(s, a()   ? brancos(17) + QStringLiteral("PRESTACOES") + brancos(22)
                 : c() ? brancos(19) + QStringLiteral("PRESTACOES") + brancos(23)
                 : m_ == ModeloCupom::B ? brancos(17) + QStringLiteral("PRESTACOES") + brancos(19)
                                        : brancos(16) + QStringLiteral("PRESTACOES") + brancos(20));
        regua(s);
        linha(s, a()   ? QStringLiteral("No. Vencimento  Documento    Valor-R$") + brancos(12)
                 : c() ? QStringLiteral("No.  Vencimento   Documento     Tipo        Valor-R$")
                       : QStringLiteral("No.  Vencimento   Documento  Tipo     Valor-R$"));
        regua(s);
        for (const PrestacaoCupom& p : d_.prestacoes) {
            // These 18 columns are common. A adds 9 + 1 + 8 + 2 + 11 to reach 49, with underscores
            // instead of the type; C adds 13 + 1 + 9 + 1 + 10 for 52, B and D 10 + 1 + 6 + 1 + 10
            // for 46.
            const QString inicio = E0(QString::number(p.numero), 3) + QStringLiteral("  ") +
                                   D(p.vencimento.toString(QStringLiteral("dd/MM/yyyy")), 10) + QStringLiteral("   ");
            if (a())
                linha(s, inicio + D(p.documento, 9) + QLatin1Char(' ') + E(valor(p.valor), 8) + QStringLiteral("  ") +
                             QString(11, QLatin1Char('_')));
            else
                linha(s, inicio + D(p.documento, c() ? 13 : 10) + QLatin1Char(' ') + D(p.tipo, c() ? 9 : 6) +
                             QLatin1Char(' ') + E(valor(p.valor), 10));
        }
    }

    void assinatura(core::TextoImpressora& s) const {
        regua(s);
        // Leaves room to sign. Each stroke line below adds up to its ruler, for example 9 + 33 + 4
        // = 46 in B.
        for (int i = 0; i < 3; ++i)
            linha(s, {});
        switch (m_) {
        case ModeloCupom::A: linha(s, brancos(6) + tracos(36) + brancos(7)); break;
        case ModeloCupom::B: linha(s, brancos(9) + tracos(33) + brancos(4)); break;
        case ModeloCupom::C: linha(s, brancos(9) + tracos(36) + brancos(7)); break;
        case ModeloCupom::D: linha(s, brancos(6) + tracos(36) + brancos(4)); break;
        }
        linha(s, brancos(c() ? 22 : m_ == ModeloCupom::D ? 17 : 19) + QStringLiteral("Assinatura"));
    }
};

}  // namespace

QByteArray montarCupom(ModeloCupom modelo, const DadosCupom& dados, const FormatoCupom& formato, int copias,
                       const QTime& hora) {
    core::TextoImpressora s;
    const Cupom cupom(modelo, dados, formato, hora);
    const int vezes = modelo == ModeloCupom::A ? std::max(copias, 0) : 1;
    for (int i = 0; i < vezes; ++i)
        cupom.copia(s);
    return s.bytes();
}

void imprimirCupom(const QString& porta, ModeloCupom modelo, const DadosCupom& dados, const FormatoCupom& formato,
                   int copias, const QTime& hora) {
    // The bytes are complete before the printer call, so an exception while building sends
    // nothing. An empty receipt is still passed on.
    platform::imprimirBruto(porta, montarCupom(modelo, dados, formato, copias, hora));
}

}  // namespace vendas
