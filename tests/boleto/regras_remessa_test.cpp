// What every layout refuses or writes alike: fields that do not fit, fines, names and payer data.
#include "apoio.h"
#include "boleto/bancos/campos.h"
#include "boleto/erro.h"
#include "core/codigo_pagina.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace boleto;

namespace {

struct Banco {
    TDUVoTipoCobranca tipo;
    const char* carteira;
    const char* nome;
};

const Banco kBancos[] = {
    {cobBradesco, "09", "Bradesco"}, {cobBancoDoBrasil, "17", "Banco do Brasil"}, {cobItau, "109", "Itau"},
    {cobCaixaEconomica, "RG", "Caixa"}, {cobSantander, "101", "Santander"},     {cobBanrisul, "1", "Banrisul"},
};

std::unique_ptr<TDUVoBoleto> boletoDo(TDUVoTipoCobranca tipo) {
    auto b = teste::boletoBradesco();
    b->Banco.setTipoCobranca(tipo);
    auto& c = b->Cedente;
    c.setAgencia(QStringLiteral("1234"));
    c.setConta(QStringLiteral("12345"));
    c.CodigoCedente = QStringLiteral("123456");
    c.CodigoTransmissao = QStringLiteral("1234567890");
    c.Convenio = QStringLiteral("1234567");
    return b;
}

TDUVoTitulo& tituloDo(TDUVoBoleto& b, const char* carteira) {
    auto& t = teste::tituloPadrao(b);
    t.setCarteira(QLatin1String(carteira));
    t.setNossoNumero(QStringLiteral("123"));
    return t;
}

QString erroDe(TDUVoBoleto& b, TDUVoLayoutRemessa tipo, const QString& pasta) {
    b.LayoutRemessa = tipo;
    b.DirArqRemessa = pasta;
    try {
        b.GerarRemessa(1);
    } catch (const Erro& e) {
        return e.texto();
    }
    return {};
}

QStringList linhas(TDUVoBoleto& b, TDUVoLayoutRemessa tipo, const QString& pasta) {
    b.LayoutRemessa = tipo;
    b.DirArqRemessa = pasta;
    QFile f(b.GerarRemessa(1));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList r = core::deWindows1252(f.readAll()).split(QStringLiteral("\r\n"));
    r.removeLast();
    return r;
}

TEST(RegrasRemessa, DiasDeProtestoQueNaoCabemSaoRecusadosEmTodoLayout) {
    QTemporaryDir dir;
    for (const auto& banco : kBancos)
        for (TDUVoLayoutRemessa layout : {c400, c240}) {
            auto b = boletoDo(banco.tipo);
            auto& t = tituloDo(*b, banco.carteira);
            t.setDiasDeProtesto(120);
            const QString erro = erroDe(*b, layout, dir.path());
            EXPECT_TRUE(erro.contains(QStringLiteral("\"Dias de protesto\"")) && erro.contains(QStringLiteral("\"120\"")))
                << banco.nome << (layout == c400 ? " 400: " : " 240: ") << erro.toStdString();
            t.setDiasDeProtesto(30);
            EXPECT_EQ(erroDe(*b, layout, dir.path()), QString()) << banco.nome;
        }
}

TEST(RegrasRemessa, TituloDeValorZeroNaoERegistrado) {
    QTemporaryDir dir;
    auto b = boletoDo(cobBradesco);
    auto& t = tituloDo(*b, "09");
    t.setValorDocumento(Dinheiro());
    EXPECT_EQ(erroDe(*b, c400, dir.path()),
              QString::fromUtf8("O título 000123/01 não tem valor: o banco não registra um título de valor zero."));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(RegrasRemessa, NossoNumeroQueNaoCabeNoCampo) {
    QTemporaryDir dir;
    // Santander CNAB 400 has 7 positions and the digit for our number.
    auto s = boletoDo(cobSantander);
    auto& t = tituloDo(*s, "101");
    t.setNossoNumero(QStringLiteral("123456789012"));
    EXPECT_TRUE(erroDe(*s, c400, dir.path()).contains(QStringLiteral("\"Nosso número\"")));
    t.setNossoNumero(QStringLiteral("1234567"));
    EXPECT_EQ(linhas(*s, c400, dir.path()).at(1).mid(62, 7), QStringLiteral("1234567"));

    // Banco do Brasil, 7-digit agreement, wallet 18: ten positions after the agreement.
    auto bb = boletoDo(cobBancoDoBrasil);
    auto& u = tituloDo(*bb, "18");
    u.setNossoNumero(QStringLiteral("12345678901"));
    EXPECT_THROW(bb->Banco.MontarCampoNossoNumero(u), Erro);
    u.setNossoNumero(QStringLiteral("1234567890"));
    EXPECT_EQ(bb->Banco.MontarCampoNossoNumero(u), QStringLiteral("12345671234567890"));
    u.setNossoNumero(QStringLiteral("12345670000000123"));  // the whole form, agreement first
    EXPECT_EQ(bb->Banco.MontarCampoNossoNumero(u), QStringLiteral("12345670000000123"));

    // A 6-digit agreement puts the account in eight positions of the barcode.
    bb->Cedente.Convenio = QStringLiteral("123456");
    u.setCarteira(QStringLiteral("17"));
    u.setNossoNumero(QStringLiteral("123"));
    bb->Cedente.setConta(QStringLiteral("12345678"));
    EXPECT_EQ(bb->Banco.MontarCodigoBarras(u).mid(34, 8), QStringLiteral("12345678"));
    bb->Cedente.setConta(QStringLiteral("123456789"));
    EXPECT_THROW(bb->Banco.MontarCodigoBarras(u), Erro);
}

TEST(RegrasRemessa, MultaDeValorFixo) {
    // R$ 5,00 on a R$ 1.000,00 title: a value where the layout has one, else 0,50 %.
    QTemporaryDir dir;
    const struct {
        TDUVoTipoCobranca tipo;
        const char* carteira;
        TDUVoLayoutRemessa layout;
        int linha, posicao;
        const char* esperado;
    } casos[] = {
        {cobBradesco, "09", c240, 4, 66, "1" "11032025" "000000000000500"},  // segment R: code 1, value
        {cobBradesco, "09", c400, 1, 66, "2" "0050"},                        // percentage only
        {cobCaixaEconomica, "RG", c400, 1, 358, "0000000500"},
        {cobSantander, "101", c400, 1, 78, "4" "0050"},
        {cobBanrisul, "1", c400, 1, 322, "005"},
        {cobBanrisul, "1", c240, 4, 66, "1" "11032025" "000000000000500"},
    };
    for (const auto& c : casos) {
        auto b = boletoDo(c.tipo);
        auto& t = tituloDo(*b, c.carteira);
        t.setValorDocumento(Dinheiro::de(1000));
        t.MultaValorFixo = true;
        t.PercentualMulta = 5;
        const QStringList l = linhas(*b, c.layout, dir.path());
        const QString esperado = QLatin1String(c.esperado);
        ASSERT_GT(l.size(), c.linha);
        EXPECT_EQ(l[c.linha].mid(c.posicao - 1, esperado.size()), esperado) << c.tipo << " " << c.layout;
    }
    // A fixed fine of the whole value does not fit a percentage field of two integer digits.
    auto b = boletoDo(cobSantander);
    auto& t = tituloDo(*b, "101");
    t.MultaValorFixo = true;
    t.PercentualMulta = 150;
    EXPECT_TRUE(erroDe(*b, c400, dir.path()).contains(QStringLiteral("multa")));
}

// Every field reaches the bank in its character set, at its width, on its own line: an emoji, a line break
// or an accent in the payer's data never moves a field nor splits a record.
TEST(RegrasRemessa, CamposNoConjuntoDeCaracteresDoBanco) {
    QTemporaryDir dir;
    const struct {
        const char* nome;
        const char* endereco;
        const char* nomeGravado;
        const char* enderecoGravado;
    } casos[] = {
        {"João Conceição", "RUA ÁVILA", "JOAO CONCEICAO", "RUA AVILA"},
        {"Ana \xF0\x9F\x98\x80 Lima", "RUA A\r\nCASA 2", "ANA   LIMA", "RUA A  CASA 2"},
        {"Zé\tda Mª", "TRAV. \xE2\x82\xAC 5\n", "ZE DA MA", "TRAV.   5"},
    };
    for (const auto& banco : kBancos)
        for (TDUVoLayoutRemessa layout : {c400, c240})
            for (const auto& c : casos) {
                auto b = boletoDo(banco.tipo);
                auto& t = tituloDo(*b, banco.carteira);
                t.Sacado.NomeSacado = QString::fromUtf8(c.nome);
                t.Sacado.Logradouro = QString::fromUtf8(c.endereco);
                t.Sacado.Numero.clear();
                t.Sacado.Complemento.clear();
                b->LayoutRemessa = layout;
                b->DirArqRemessa = dir.path();
                b->NomeArqRemessa = QStringLiteral("r.rem");
                QFile f(b->GerarRemessa(1));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                const QByteArray bytes = f.readAll();
                QList<QByteArray> linhas = bytes.split('\n');
                EXPECT_TRUE(linhas.takeLast().isEmpty());
                const QByteArray todas = bytes;
                for (const QByteArray& l : linhas) {
                    EXPECT_EQ(l.size(), (layout == c400 ? 400 : 240) + 1) << banco.nome << " " << layout;
                    EXPECT_TRUE(l.endsWith('\r'));
                    for (char ch : l.chopped(1))
                        EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << banco.nome << " " << int(static_cast<unsigned char>(ch));
                }
                EXPECT_TRUE(todas.contains(c.nomeGravado)) << banco.nome << " " << layout << " " << c.nomeGravado;
                EXPECT_TRUE(todas.contains(c.enderecoGravado)) << banco.nome << " " << layout << " " << c.enderecoGravado;
            }
}

TEST(RegrasRemessa, CepDoSacadoSoComDigitosNoBradesco400) {
    QTemporaryDir dir;
    auto b = boletoDo(cobBradesco);
    auto& t = tituloDo(*b, "09");
    t.Sacado.CEP = QStringLiteral("90160-093");
    EXPECT_EQ(linhas(*b, c400, dir.path()).at(1).mid(326, 8), QStringLiteral("90160093"));
}

TEST(RegrasRemessa, CodigoDoCedenteDaCaixaComSeteDigitos) {
    // Seven digits do not fit the six positions of the barcode and of the files: refused in the printed box
    // as in the bars, never printed with one code and barcoded with another. Six print as the bars carry
    // them (123456 → 0, weights 9..2 from the right).
    auto b = boletoDo(cobCaixaEconomica);
    b->Cedente.CodigoCedente = QStringLiteral("1234567");
    auto& t = tituloDo(*b, "RG");
    EXPECT_THROW(b->Banco.MontarCodigoBarras(t), Erro);
    EXPECT_THROW(b->Banco.MontarCampoCodigoCedente(t), Erro);
    b->Cedente.CodigoCedente = QStringLiteral("123456");
    EXPECT_EQ(b->Banco.MontarCodigoBarras(t).mid(19, 7), QStringLiteral("1234560"));
    EXPECT_EQ(b->Banco.MontarCampoCodigoCedente(t), QStringLiteral("1234/123456-0"));
}

TEST(RegrasRemessa, CarteiraDoTituloNoCodigoDeBarrasDoSantander) {
    auto b = boletoDo(cobSantander);
    b->Cedente.Modalidade = QStringLiteral("102");
    auto& t = tituloDo(*b, "201");
    EXPECT_EQ(b->Banco.MontarCodigoBarras(t).right(3), QStringLiteral("201"));
}

}  // namespace

namespace {

// Instruction codes come from the bank's code list; a text in a code field is refused, naming the field.
TEST(RegrasRemessa, TextoNaoEntraNoCampoDeCodigoDeInstrucao) {
    QTemporaryDir dir;
    const struct {
        TDUVoTipoCobranca tipo;
        const char* carteira;
        int posicao;  // of the second instruction in the CNAB 400 detail
    } casos[] = {
        {cobBradesco, "09", 159}, {cobBancoDoBrasil, "17", 159}, {cobItau, "109", 159},
        {cobSantander, "101", 159}, {cobBanrisul, "1", 159},
    };
    for (const auto& c : casos) {
        auto b = boletoDo(c.tipo);
        auto& t = tituloDo(*b, c.carteira);
        t.Instrucao2 = QStringLiteral("NAO RECEBER APOS 30 DIAS");
        const QString erro = erroDe(*b, c400, dir.path());
        EXPECT_TRUE(erro.contains(QStringLiteral("\"Instrução 2\"")) && erro.contains(t.Instrucao2))
            << c.tipo << ": " << erro.toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << c.tipo;
        t.Instrucao2 = QStringLiteral("10");
        EXPECT_EQ(linhas(*b, c400, dir.path()).at(1).mid(c.posicao - 1, 2), QStringLiteral("10")) << c.tipo;
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
}

// A fixed fine that a percentage field of the layout would write as 0 % is refused, not registered as no fine.
TEST(RegrasRemessa, MultaFixaQueArredondaAZeroPorCento) {
    QTemporaryDir dir;
    const struct {
        TDUVoTipoCobranca tipo;
        const char* carteira;
        double valor;
    } casos[] = {{cobBradesco, "09", 100000}, {cobSantander, "101", 100000}, {cobBanrisul, "1", 10000}};
    for (const auto& c : casos) {
        auto b = boletoDo(c.tipo);
        auto& t = tituloDo(*b, c.carteira);
        t.setValorDocumento(Dinheiro::de(c.valor));
        t.MultaValorFixo = true;
        t.PercentualMulta = 4;
        EXPECT_EQ(erroDe(*b, c400, dir.path()),
                  QStringLiteral("A multa de valor fixo de 4,00 fica em 0% do valor do título no campo de percentual de "
                                 "multa do arquivo de remessa deste banco: informe a multa em percentual."))
            << c.tipo;
        t.PercentualMulta = 40;  // 0,04 % or 0,4 %: written
        EXPECT_EQ(erroDe(*b, c400, dir.path()), QString()) << c.tipo;
    }
}

// The due factor starts on 07/10/1997: every file layout refuses an earlier due date, as the slip does.
TEST(RegrasRemessa, VencimentoAnteriorAoFatorEmTodoLayout) {
    QTemporaryDir dir;
    for (const auto& banco : kBancos)
        for (TDUVoLayoutRemessa layout : {c400, c240}) {
            auto b = boletoDo(banco.tipo);
            auto& t = tituloDo(*b, banco.carteira);
            t.setVencimento(QDate(1997, 10, 6));
            EXPECT_TRUE(erroDe(*b, layout, dir.path()).contains(QStringLiteral("anterior a 07/10/1997")))
                << banco.nome << " " << layout;
            EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << banco.nome;
        }
}

// Five positions number a record within a CNAB 240 batch.
TEST(RegrasRemessa, LoteCnab240AteNoventaENoveMilRegistros) {
    EXPECT_EQ(numeroNoLote240(99999), QStringLiteral("99999"));
    EXPECT_THROW(numeroNoLote240(100000), Erro);
}

}  // namespace
