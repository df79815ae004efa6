/*
 * Checks how slips are issued through a collection account component: which members it is given
 * and in what order, what is written back to the issuer and the instalments, and what stays
 * untouched on failure. Most tests swap the component for a recorder, made by the factory in
 * opcoes(), that logs each call as text and gives predictable numbers. A run sets up the account,
 * adds documents, calculates, posts the numbers and prints, and failures are injected along that
 * path. The last two tests use the real engine, for the remittance text and the bank codes.
 */
#include "base_receber.h"

#include "core/erro.h"
#include "financeiro/componente_boleto.h"
#include "platform/caminhos.h"
#include "support/dialogos_roteiro.h"

#include <QTemporaryDir>

namespace {

using namespace financeiro;

// Records every member set and call in order; the our number it gives is
// "NN" and the next number plus the document's index.
class ContaGravadora : public ContaCorrenteCobranca {
public:
    // References to the fixture's lists: the recorder is handed over to the code under test, and
    // the log must still be readable once it is gone.
    QStringList &chamadas, &nossos;
    std::function<void(int)> aoCalcular;  // runs in CalcularDadosBoletos with the documents so far
    // Makes the print throw, which happens after the numbers have been posted.
    bool falharImpressao = false;
    explicit ContaGravadora(QStringList& c, QStringList& n) : chamadas(c), nossos(n) {}
    // Logs "member=value". Only the next number is also kept, as a number and not as text, because
    // NossoNumero counts on from it.
    void definir(const QString& membro, const QVariant& valor) override {
        chamadas << membro + u'=' + valor.toString();
        if (membro == QLatin1String("ProximoNossoNumero"))
            proximo_ = valor.toString().toLongLong();
    }
    // Returns the count before raising it, so the first document is 0, the prefix seen in entries
    // such as "0.NomeSacado".
    int adicionarDocumento() override {
        chamadas << QStringLiteral("DocumentosCobranca.Add");
        return docs_++;
    }
    // The last two values are filled in by one arg call, so a percent sign followed by a digit in
    // the first is not taken for a place marker.
    void definirDocumento(int d, const QString& membro, const QVariant& valor) override {
        chamadas << QStringLiteral("%1.%2=%3").arg(d).arg(membro, valor.toString());
    }
    // Logs before running the hook, so a calculation that throws still shows in the log.
    void CalcularDadosBoletos() override {
        chamadas << QStringLiteral("CalcularDadosBoletos");
        if (aoCalcular)
            aoCalcular(docs_);
    }
    // With 7 as the next number, documents 0, 1 and 2 get NN7, NN8 and NN9.
    QString NossoNumero(int d) const override { return QStringLiteral("NN%1").arg(proximo_ + d); }
    // Logged before the failure, so an attempted print can be told from one never reached.
    void ImprimeBoletos() override {
        chamadas << QStringLiteral("ImprimeBoletos");
        if (falharImpressao)
            throw core::Erro(QStringLiteral("Impressora indisponível"));
    }
    void GravaArquivoRemessa() override { chamadas << QStringLiteral("GravaArquivoRemessa"); }

private:
    qlonglong proximo_ = 0;
    int docs_ = 0;
};

// Issues for one issuer, 000003, whose bank account and settings are seeded here on top of the
// base fixture's rows. The seeded values are the ones the expected logs are derived from.
class ComponenteBoleto : public teste::BaseReceber {
protected:
    // Named in the issuer's row as the remittance folder, and removed together with the fixture.
    QTemporaryDir pasta;
    QStringList chamadas, nossos;
    teste::RoteiroInstalado roteiro;
    // Applied to each recorder as it is made; empty means that nothing fails.
    std::function<void(ContaGravadora&)> ajustar;

    void SetUp() override {
        // Has to run first: the updates below change rows that must already exist.
        BaseReceber::SetUp();
        // Stored with punctuation on purpose of the check that the component receives digits only,
        // 57020050.
        sql(QStringLiteral("update c000007 set CEP = '57.020-050' where CODIGO = '000001'"));
        // The ticked-instalments route copies this text into the TIPO of each instalment it
        // issues.
        sql(QStringLiteral("update c000001 set BOLETO_FORMAPGTO = 'BOLETO'"));
        // Tied to the issuer by account 12345 and digit 6. The bank code 237 and the agency 1234
        // come from this row, while the agency digit 5 comes from the issuer's.
        sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, AGENCIA, NOME_AGENCIA, CONTA, CONTADIG) "
                           "values ('000001', '237', '1234', 'CENTRO', '12345', '6')"));
        // The next number is stored as a bare 7, so that a write-back shows: even an unchanged
        // number comes back padded as 0007.
        sql(QStringLiteral("insert into c000064 (CODIGO, DESCRICAO, CODCONTA, CODCONTADIG, AGENCIADIG, CODIGO_CEDENTE, "
                           "CNPJ, TIPO, TIPO_BOLETO, NOSSONUMERO_INICIO, NOSSONUMERO_FIM, NOSSONUMERO_PROXIMO, "
                           "VARIACAO_MODALIDADE, MARGEM_SUPERIOR, REMESSA_UTILIZA, REMESSA_LOCAL, REMESSA_SEQUENCIA, "
                           "REMESSA_LAYOUT, ARQUIVO_LOGOMARCA) values ('000003', 'OMBRISA BRADESCO', '12345', '6', '5', "
                           "'4567890', '11.222.333/0001-81', '1', 'Padrao', '1', '99999', '7', '09', '0', 1, '%1', 3, "
                           "'FEBRABAN240', 'img/logo.png')").arg(pasta.path()));
    }
    OpcoesCobranca opcoes() {
        OpcoesCobranca o;
        // A fixed clock makes the remittance file name predictable: R_10032026_0905.txt.
        o.relogio = [] { return QDateTime(QDate(2026, 3, 10), QTime(9, 5)); };
        o.fabrica = [this](const CedenteCobranca& c) {
            // The creation itself is logged, so an empty log proves that no component was made.
            chamadas << QStringLiteral("criar banco=%1 ag=%2 cc=%3").arg(c.codigoBanco, c.agenciaDigito, c.contaDigito);
            auto g = std::make_unique<ContaGravadora>(chamadas, nossos);
            // Runs before the recorder is handed over, so a hook is in place before the first
            // member is set.
            if (ajustar)
                ajustar(*g);
            return g;
        };
        return o;
    }
    QString emissor(const QString& coluna) {
        return valor(QStringLiteral("select %1 from c000064 where CODIGO = '000003'").arg(coluna)).toString();
    }
    DocumentoCobranca documento() {
        return {QString(), QStringLiteral("NF 123"), QStringLiteral("10/03/2026"), QStringLiteral("10/04/2026"),
                teste::reais(150.5)};
    }
    SacadoCobranca sacado() { return lerSacado(conexao, QStringLiteral("000001")); }
    // Gives the text of a core::Erro, or an empty string when f finishes. Any other exception
    // passes through and fails the test.
    QString erroDe(const std::function<void()>& f) {
        try {
            f();
        } catch (const core::Erro& e) {
            return e.texto();
        }
        return {};
    }
};

// The one slip of the issuing screen: the members in the component's order,
// the statement and cashier texts as the component reads them, then the
// write-back of the issuer and the remittance file after "Deseja gerar remessa?".
TEST_F(ComponenteBoleto, RotaDaTelaChamaOComponenteNaOrdemEGravaAoFim) {
    // The single Yes is for the remittance question, the only dialog this run may show.
    roteiro->respostas = {true};
    const QStringList seis{QStringLiteral("I1"), QStringLiteral("I2"), QStringLiteral("I3"),
                           QStringLiteral("I4"), QStringLiteral("I5"), QStringLiteral("I6")};
    const ResultadoCobranca r = boletoAvulso(conexao, QStringLiteral("000003"), sacado(), documento(), seis, opcoes());

    // The statement takes all six lines, each closed by a break, while the cashier text further
    // down takes only the first three, each opened by one.
    const QString demo = QStringLiteral("<font face=\"Courier New\" size = \"\">I1<br> I2<br> I3<br> I4<br> I5<br> "
                                        "I6<br> </font>");
    // The whole log is compared, so an extra, missing or moved call fails. Sequence 3 is passed as
    // 00003 and 150.5 as 150.50, with a point. No layout or top margin member appears, since the
    // issuer has 'Padrao' and 0.
    const QStringList esperado{
        QStringLiteral("criar banco=237 ag=5 cc=6"),
        QStringLiteral("ArquivoRemessa.Layout=FEBRABAN240"),
        QStringLiteral("ArquivoRemessa.Arquivo=R_10032026_0905.txt"),
        QStringLiteral("ArquivoRemessa.Diretorio=") + pasta.path(),
        QStringLiteral("ArquivoRemessa.Sequencia=00003"),
        QStringLiteral("CodigoAgencia=1234"),
        QStringLiteral("NumeroContaCorrente=12345"),
        QStringLiteral("CodigoCedente=4567890"),
        QStringLiteral("InicioNossoNumero=1"),
        QStringLiteral("FimNossoNumero=99999"),
        QStringLiteral("ProximoNossoNumero=7"),
        QStringLiteral("OutroDadoConfiguracao1=09"),
        QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo=img/logo.png"),
        QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras=") +
            platform::sDiretorioAplicacao() + QStringLiteral("/cob/CobreBemX/Imagens/"),
        QStringLiteral("DocumentosCobranca.Add"),
        QStringLiteral("0.NumeroDocumento=NF 123"),
        QStringLiteral("0.NomeSacado=JOÃO DA SILVA"),
        QStringLiteral("0.CPFSacado=123.456.789-09"),
        QStringLiteral("0.EnderecoSacado=RUA A 10"),
        QStringLiteral("0.BairroSacado=CENTRO"),
        QStringLiteral("0.CidadeSacado=MACEIO"),
        QStringLiteral("0.EstadoSacado=AL"),
        QStringLiteral("0.CepSacado=57020050"),
        QStringLiteral("0.DataDocumento=10/03/2026"),
        QStringLiteral("0.DataVencimento=10/04/2026"),
        QStringLiteral("0.ValorDocumento=150.50"),
        QStringLiteral("0.PadroesBoleto.Demonstrativo=") + demo,
        QStringLiteral("0.PadroesBoleto.InstrucoesCaixa=<br>I1<br>I2<br>I3"),
        QStringLiteral("CalcularDadosBoletos"),
        QStringLiteral("ImprimeBoletos"),
        QStringLiteral("GravaArquivoRemessa"),
    };
    EXPECT_EQ(chamadas, esperado);
    EXPECT_EQ(r.nossosNumeros, QStringList{QStringLiteral("NN7")});
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Deseja gerar remessa?"));
    // One slip moves 7 to 8, padded to four digits when stored.
    EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO")), QStringLiteral("0008"));
    // Goes from 3 to 4 because the file was written, and is stored without padding.
    EXPECT_EQ(emissor(QStringLiteral("REMESSA_SEQUENCIA")), QStringLiteral("4"));
}

// The next number stored after a run, and what each route writes back.
TEST_F(ComponenteBoleto, ProximoNumeroEEscritaNasParcelas) {
    // The codes and the due dates disagree on purpose of the order check: 000050/02 falls due
    // first, so it must become document 0 and take NN7.
    parcela(QStringLiteral("000050/01"), QStringLiteral("000001"), QDate(2026, 5, 10), 100);
    parcela(QStringLiteral("000050/02"), QStringLiteral("000001"), QDate(2026, 4, 10), 80);
    parcela(QStringLiteral("000050/03"), QStringLiteral("000001"), QDate(2026, 6, 10), 60);
    const QStringList codigos{QStringLiteral("000050/01"), QStringLiteral("000050/02"), QStringLiteral("000050/03")};
    const QStringList i3{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

    // renegotiated plan: due-date order, balance, our number and issuer code only
    roteiro->respostas = {false};
    // Three slips use 7, 8 and 9, so 0010 is stored as the next number.
    auto r = boletosRenegociacao(conexao, QStringLiteral("000003"), QStringLiteral("000001"), QStringLiteral("000050"), i3,
                                 {QStringLiteral("Nº Notas: 1"), QStringLiteral("Nº Notas: 2")}, opcoes());
    EXPECT_EQ(r.nossosNumeros, (QStringList{QStringLiteral("NN7"), QStringLiteral("NN8"), QStringLiteral("NN9")}));
    EXPECT_TRUE(chamadas.contains(QStringLiteral("0.NumeroDocumento=000050/02")));
    // The notes follow the instructions after one empty line of their own.
    EXPECT_TRUE(chamadas.contains(QStringLiteral("0.PadroesBoleto.Demonstrativo=<font face=\"Courier New\" size = \"\">"
                                                 "A<br> B<br> C<br> <br> Nº Notas: 1<br> Nº Notas: 2<br> </font>")));
    EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO")), QStringLiteral("0010"));
    EXPECT_EQ(emissor(QStringLiteral("REMESSA_SEQUENCIA")), QStringLiteral("3"));  // answered No
    EXPECT_FALSE(chamadas.contains(QStringLiteral("GravaArquivoRemessa")));
    // TIPO still reads CARTEIRA here: this route leaves it alone, unlike the ticked one below.
    EXPECT_EQ(valor(QStringLiteral("select NOSSONUMERO || '|' || CODCEDENTE || '|' || TIPO from c000049 "
                                   "where CODIGO = '000050/02'")).toString(),
              QStringLiteral("NN7|000003|CARTEIRA"));

    // ticked instalments: list order, TIPO from the settings; no remittance configured: no question
    sql(QStringLiteral("update c000064 set NOSSONUMERO_PROXIMO = '123456', REMESSA_UTILIZA = 0, "
                       "VARIACAO_MODALIDADE = '', TIPO_BOLETO = 'Carne', MARGEM_SUPERIOR = '2' where CODIGO = '000003'"));
    // Both logs are emptied, because the checks that follow are mostly about what must not appear.
    chamadas.clear();
    roteiro->chamadas.clear();
    r = boletosParcelas(conexao, QStringLiteral("000003"), QStringLiteral("000001"), {QStringLiteral("000050/03")}, i3,
                        opcoes());
    // Padding only fills up to four digits; a longer number is stored whole.
    EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO")), QStringLiteral("123457"));
    EXPECT_EQ(emissor(QStringLiteral("REMESSA_SEQUENCIA")), QStringLiteral("3"));
    EXPECT_TRUE(roteiro->chamadas.empty());
    // With REMESSA_UTILIZA at 0 not one ArquivoRemessa member is set, and the empty variation
    // likewise drops its member.
    EXPECT_EQ(chamadas.filter(QStringLiteral("ArquivoRemessa")).size(), 0);
    EXPECT_EQ(chamadas.filter(QStringLiteral("OutroDadoConfiguracao1")).size(), 0);
    // 'Carne' and a margin of 2 are passed on, where 'Padrao' and 0 in the first test produced
    // neither entry.
    EXPECT_TRUE(chamadas.contains(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto=Carne")));
    EXPECT_TRUE(chamadas.contains(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.MargemSuperior=2")));
    EXPECT_TRUE(chamadas.contains(QStringLiteral("0.ValorDocumento=60.00")));
    EXPECT_EQ(valor(QStringLiteral("select NOSSONUMERO || '|' || CODCEDENTE || '|' || TIPO from c000049 "
                                   "where CODIGO = '000050/03'")).toString(),
              QStringLiteral("NN123456|000003|BOLETO"));

    // no ticked row: nothing added, the print still called, the number rewritten padded
    sql(QStringLiteral("update c000064 set NOSSONUMERO_PROXIMO = '7' where CODIGO = '000003'"));
    chamadas.clear();
    boletosParcelas(conexao, QStringLiteral("000003"), QStringLiteral("000001"), {}, i3, opcoes());
    EXPECT_FALSE(chamadas.contains(QStringLiteral("DocumentosCobranca.Add")));
    EXPECT_TRUE(chamadas.contains(QStringLiteral("ImprimeBoletos")));
    // Nothing was issued, so the number is still 7 and only its form changes.
    EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO")), QStringLiteral("0007"));
}

// A failure before the print leaves every row as it was and is reported; a
// number is never handed out twice, not even across workstations.
TEST_F(ComponenteBoleto, FalhasNaoMovemANumeracao) {
    parcela(QStringLiteral("000050/01"), QStringLiteral("000001"), QDate(2026, 5, 10), 100);
    parcela(QStringLiteral("000050/02"), QStringLiteral("000001"), QDate(2026, 6, 10), 100);
    const QStringList codigos{QStringLiteral("000050/01"), QStringLiteral("000050/02")};
    // Compares the raw text, so even a harmless rewrite to 0007 would count as a change. No
    // instalment may carry a number either.
    auto nadaMudou = [&] {
        EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO")), QStringLiteral("7"));
        EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where NOSSONUMERO is not null")), 0);
    };

    // the component refuses the second document
    ajustar = [](ContaGravadora& g) {
        g.aoCalcular = [](int docs) {
            // Two documents means the whole batch was added before the refusal, yet nothing may
            // have been posted.
            if (docs == 2)
                throw core::Erro(QStringLiteral("Carteira inválida"));
        };
    };
    EXPECT_EQ(erroDe([&] { boletosParcelas(conexao, QStringLiteral("000003"), QStringLiteral("000001"), codigos, {}, opcoes()); }),
              QStringLiteral("Carteira inválida"));
    nadaMudou();

    // another workstation issued slips of this issuer meanwhile
    ajustar = [this](ContaGravadora& g) {
        // Moves the stored number after the run has read 7 and before it posts. The run must
        // notice the difference and stop, or both stations would hand out 7.
        g.aoCalcular = [this](int) { sql(QStringLiteral("update c000064 set NOSSONUMERO_PROXIMO = '0008' where CODIGO = '000003'")); };
    };
    EXPECT_TRUE(erroDe([&] { boletosParcelas(conexao, QStringLiteral("000003"), QStringLiteral("000001"), codigos, {}, opcoes()); })
                    .startsWith(QStringLiteral("O próximo nosso número deste cedente foi alterado em outra estação.")));
    // nadaMudou does not fit here, since the stored number is now the other station's 0008.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where NOSSONUMERO is not null")), 0);
    EXPECT_FALSE(chamadas.contains(QStringLiteral("ImprimeBoletos")));
    // Puts the number back and removes the hook, so the next cases fail for their own reason only.
    sql(QStringLiteral("update c000064 set NOSSONUMERO_PROXIMO = '7' where CODIGO = '000003'"));
    ajustar = nullptr;

    // numbering that is not a whole number: a message naming the field, the component never created
    struct Caso {
        const char* coluna;
        QString valor, inicio;
    };
    const Caso casos[] = {
        {"NOSSONUMERO_PROXIMO", QStringLiteral("7A"), QStringLiteral("Próximo Nosso Número inválido (\"7A\")")},
        {"NOSSONUMERO_PROXIMO", QString(), QStringLiteral("Próximo Nosso Número inválido (\"\")")},
        {"MARGEM_SUPERIOR", QStringLiteral("1,5"), QStringLiteral("Margem Superior do Boleto inválida")},
    };
    for (const Caso& c : casos) {
        // Both fields are made valid again before each case, so just the one named in it is wrong.
        sql(QStringLiteral("update c000064 set NOSSONUMERO_PROXIMO = '7', MARGEM_SUPERIOR = '0' where CODIGO = '000003'"));
        sql(QStringLiteral("update c000064 set %1 = '%2' where CODIGO = '000003'").arg(QLatin1String(c.coluna), c.valor));
        chamadas.clear();
        EXPECT_TRUE(erroDe([&] { boletoAvulso(conexao, QStringLiteral("000003"), sacado(), documento(), {}, opcoes()); })
                        .startsWith(c.inicio)) << c.coluna;
        // The check comes before the factory is called, so the log has not even the creation
        // entry.
        EXPECT_TRUE(chamadas.isEmpty());
    }
    sql(QStringLiteral("update c000064 set NOSSONUMERO_PROXIMO = '7', MARGEM_SUPERIOR = '0' where CODIGO = '000003'"));

    // Neither an unknown issuer nor an unknown client may use up a number; the codes in the second
    // call are valid, so the client alone causes the refusal.
    EXPECT_EQ(erroDe([&] { boletoAvulso(conexao, QStringLiteral("000009"), sacado(), documento(), {}, opcoes()); }),
              QStringLiteral("Cedente/Conta não localizado!"));
    EXPECT_EQ(erroDe([&] { boletosParcelas(conexao, QStringLiteral("000003"), QStringLiteral("000077"), codigos, {}, opcoes()); }),
              QStringLiteral("Cliente/Sacado não localizado!"));
    nadaMudou();

    // a print that fails after the posting: the numbers stay spent and the user is told
    ajustar = [](ContaGravadora& g) { g.falharImpressao = true; };
    // Only the end is compared, because the run puts its own words before the printer's message.
    EXPECT_TRUE(erroDe([&] { boletosParcelas(conexao, QStringLiteral("000003"), QStringLiteral("000001"), codigos, {}, opcoes()); })
                    .endsWith(QStringLiteral("Impressora indisponível")));
    // 7 and 8 are spent although nothing was printed, so the next number is 9 and both instalments
    // keep theirs. Taking them back could give a number out twice.
    EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO")), QStringLiteral("0009"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where NOSSONUMERO is not null")), 2);
}

// The cashier instructions are free text: through the slip engine they reach the slip's message lines and
// never the bank's instruction code fields (positions 157-160 of the CNAB 400 detail).
TEST_F(ComponenteBoleto, InstrucoesDeTextoVaoParaAsMensagensDoBoleto) {
    platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    const struct {
        const char *banco, *carteira;
        // False only skips the check of the message text; the instruction code check runs for both
        // banks.
        bool mensagemNoDetalhe;
    } casos[] = {{"237", "09", true}, {"341", "109", false}};
    for (const auto& c : casos) {
        QTemporaryDir saida;
        CedenteCobranca cedente{QLatin1String(c.banco), QStringLiteral("5"), QStringLiteral("6"),
                                QStringLiteral("OMBRISA COMERCIO LTDA"), QStringLiteral("11.222.333/0001-81"),
                                QStringLiteral("1234567")};
        SaidaCobranca s;
        s.pdf = true;
        s.arquivoPdf = saida.filePath(QStringLiteral("boleto.pdf"));
        // The engine is driven directly, with the same member names and in the same order as the
        // issuing route: account, document, calculation, file.
        auto conta = contaCorrenteMotor(cedente, s);
        // The positions checked below belong to this layout, not to the FEBRABAN240 of the seeded
        // issuer.
        conta->definir(QStringLiteral("ArquivoRemessa.Layout"), QStringLiteral("CNAB400"));
        conta->definir(QStringLiteral("ArquivoRemessa.Arquivo"), QStringLiteral("r.txt"));
        conta->definir(QStringLiteral("ArquivoRemessa.Diretorio"), saida.path());
        conta->definir(QStringLiteral("ArquivoRemessa.Sequencia"), QStringLiteral("00001"));
        conta->definir(QStringLiteral("CodigoAgencia"), QStringLiteral("1234"));
        conta->definir(QStringLiteral("NumeroContaCorrente"), QStringLiteral("12345"));
        conta->definir(QStringLiteral("CodigoCedente"), QStringLiteral("4567890"));
        conta->definir(QStringLiteral("ProximoNossoNumero"), QStringLiteral("7"));
        conta->definir(QStringLiteral("OutroDadoConfiguracao1"), QLatin1String(c.carteira));
        const int d = conta->adicionarDocumento();
        conta->definirDocumento(d, QStringLiteral("NumeroDocumento"), QStringLiteral("NF 123"));
        conta->definirDocumento(d, QStringLiteral("NomeSacado"), QStringLiteral("JOÃO DA SILVA"));
        conta->definirDocumento(d, QStringLiteral("CPFSacado"), QStringLiteral("123.456.789-09"));
        conta->definirDocumento(d, QStringLiteral("CepSacado"), QStringLiteral("57020050"));
        conta->definirDocumento(d, QStringLiteral("DataDocumento"), QStringLiteral("10/03/2026"));
        conta->definirDocumento(d, QStringLiteral("DataVencimento"), QStringLiteral("10/04/2026"));
        conta->definirDocumento(d, QStringLiteral("ValorDocumento"), QStringLiteral("150.50"));
        conta->definirDocumento(d, QStringLiteral("PadroesBoleto.Demonstrativo"), textoDemonstrativo({}));
        conta->definirDocumento(d, QStringLiteral("PadroesBoleto.InstrucoesCaixa"),
                                textoInstrucoesCaixa({QStringLiteral("NAO RECEBER APOS 30 DIAS"),
                                                      QStringLiteral("MULTA DE 2%")}));
        conta->CalcularDadosBoletos();
        conta->GravaArquivoRemessa();
        // The path is asked of the engine, not put together from the folder and name set above.
        QFile f(conta->arquivoRemessaGravado());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.banco;
        const QByteArray bytes = f.readAll();
        const QList<QByteArray> linhas = bytes.split('\n');
        // The header comes first, so the detail of the only slip is at index 1.
        ASSERT_GE(linhas.size(), 3) << c.banco;
        // Position 157 counted from 1 is index 156; four zeros mean that no instruction code was
        // taken from the free text.
        EXPECT_EQ(linhas[1].mid(156, 4), QByteArray("0000")) << c.banco;
        if (c.mensagemNoDetalhe) {  // Bradesco writes the first message line in the detail
            // Index 334 is position 335, and 24 is the length of the first message.
            EXPECT_EQ(linhas[1].mid(334, 24), QByteArray("NAO RECEBER APOS 30 DIAS")) << c.banco;
        }
    }
}

// Santander is registered with its FEBRABAN code 033 as well as with 353; a bank no layout serves is refused
// when the component is made, before any number.
TEST_F(ComponenteBoleto, BancoPeloCodigo) {
    // Only the bank code is filled in, so the outcome depends on nothing else.
    CedenteCobranca cedente;
    for (const char* codigo : {"033", "353", "237", "041", "1"}) {
        cedente.codigoBanco = QLatin1String(codigo);
        // An empty text from erroDe means the component was made. The bare "1" shows that a code
        // need not be padded to three digits.
        EXPECT_EQ(erroDe([&] { contaCorrenteMotor(cedente, SaidaCobranca{}); }), QString()) << codigo;
    }
    cedente.codigoBanco = QStringLiteral("077");
    EXPECT_EQ(erroDe([&] { contaCorrenteMotor(cedente, SaidaCobranca{}); }),
              QStringLiteral("O banco \"077\" da conta do cedente não emite boletos neste sistema."));
}

}  // namespace
