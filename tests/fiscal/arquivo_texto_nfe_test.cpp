/*
 * Checks the text files that the fiscal export functions write for the NF-e issuer, mostly by
 * comparing the bytes on disk with stored samples. Each test gets a fresh database, seeded with
 * one store, clients, carriers, products and two invoices, N1 and N2, and a temporary folder for
 * the output. Tests change rows through executar, which commits, then call exportar or a fiscal
 * function and read the result back from the folder. Refusals are checked along with the state of
 * the folder, since a failed export must neither create a file nor touch an older one. The last
 * tests call the formatting helpers and the ExportacaoNFeTxt object directly, without the
 * database.
 */
#include "cadastros/arquivo_texto_nfe.h"
#include "core/codigo_pagina.h"
#include "db/conexao.h"
#include "db/erro.h"
#include "support/banco_teste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using core::Moeda;

// Returns a marker text instead of empty bytes when the file can't be opened, so a file that was
// not written and one written with no content give different failures.
QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(sem arquivo)");
}

// Samples are read as raw bytes, so line ends and code page are part of what is compared.
// DADOS_FISCAL_DIR has to be a string literal, because it is joined to "/" at compile time.
QByteArray esperado(const char* nome) { return ler(QStringLiteral(DADOS_FISCAL_DIR "/") + QLatin1String(nome)); }

class ArquivoTextoNFe : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the folder first, then the connection, and the
    // database last. Keep banco declared above c, or the connection would outlive the database it
    // is open on.
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    QTemporaryDir pasta;

    void SetUp() override {
        c.abrir(banco.parametros());
        // N1's figures agree with each other. Items 1 to 4 give 100 + 6 + 9.9 + 2.5 = 118.4, plus
        // freight 10 less discount 0.5 is 127.9, and the duplicates add up to the same: 42.63 +
        // 42.63 + 42.64. The fifth item, whose product code 000999 is not registered, is outside
        // that sum. Item 4 and duplicate 3 are inserted before the others, so the order in the
        // file can't come from the order of insertion.
        executar({
            "update c000004 set FILIAL = 'LOJA CENTRO LTDA', IE = '123456789110', CNPJ = '12.345.678/0001-95', "
            "ENDERECO = 'RUA DAS FLORES', NUMERO = '100', COMPLEMENTO = 'SALA 2', BAIRRO = 'CENTRO', "
            "COD_MUNICIPIO_IBGE = '3550308', CIDADE = 'SAO PAULO', UF = 'SP', CEP = '01001-000', "
            "TELEFONE = '(11) 3333-4444' where CODIGO = '000001'",
            "insert into c000030 (CFOP, NATUREZA, TIPO) values ('5102', 'VENDA DE MERCADORIA', 2)",
            // a firm (CNPJ) with a name past 60 and a "|" in its address, and a person (CPF)
            "insert into c000007 (CODIGO, TIPO, NOME, RG, CPF, ENDERECO, BAIRRO, COD_MUNICIPIO_IBGE, CIDADE, UF, CEP, "
            "TELEFONE1, SITUACAO) values ('000005', 2, 'COMERCIAL DE ALIMENTOS BOA VISTA DO NORTE E NORDESTE LTDA "
            "FILIAL 00002', '110.042.490.114', '11.222.333/0001-81', 'AV BRASIL|500', 'JARDIM', '3304557', "
            "'RIO DE JANEIRO', 'RJ', '20000-000', '(21) 2222-1111', 1)",
            "insert into c000007 (CODIGO, TIPO, NOME, RG, CPF, ENDERECO, COMPLEMENTO, BAIRRO, COD_MUNICIPIO_IBGE, "
            "CIDADE, UF, CEP, SITUACAO) values ('000006', 1, 'JOSÉ DA SILVA', '12.345.678-9', '123.456.789-09', "
            "'RUA B', 'CASA', 'CENTRO', '3550308', 'SÃO PAULO', 'SP', '01002-000', 1)",
            "insert into c000010 (CODIGO, TIPO, NOME, CPF, RG, ENDERECO, BAIRRO, CIDADE, UF) values ('000001', 2, "
            "'TRANSPORTES RAPIDOS LTDA', '98.765.432/0001-98', '987.654.321.000', 'RODOVIA BR 116, KM 10', "
            "'CUMBICA', 'GUARULHOS', 'SP')",
            "insert into c000010 (CODIGO, TIPO, NOME, CPF, RG, ENDERECO, BAIRRO, CIDADE, UF) values ('000002', 1, "
            "'JOAO CAMINHONEIRO', '123.456.789-09', '12.345.678-9', 'RUA B', 'CENTRO', 'SÃO JOSÉ DOS CAMPOS', 'SP')",
            "insert into c000010 (CODIGO, TIPO, NOME, ENDERECO, CIDADE, UF) values ('000003', 1, 'SEM DOCUMENTO', "
            "'RUA C', 'SANTOS', 'SP')",
            "insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, CST, ALIQUOTA, PRECOVENDA, SITUACAO) values "
            "('000123', 'ARROZ TIPO 1', '7891000100103', 'UN', '000', 18, 10.5, 0)",
            "insert into c000025 (CODIGO, PRODUTO, UNIDADE, CST, ALIQUOTA, PRECOVENDA, SITUACAO) values ('000124', "
            "'FEIJAO PRETO', 'KG', '090', 12, 8, 0)",
            "insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, CST, ALIQUOTA, PRECOVENDA, SITUACAO) values "
            "('000125', 'OLEO DE SOJA|900ML', '7891000300305', 'UN', '100', 0, 9.9, 0)",
            "insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, CST, ALIQUOTA, PRECOVENDA, SITUACAO) values "
            "('000126', 'SAL', '123', 'UN', '041', 0, 2.5, 1)",
            "insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, SITUACAO) values ('000127', 'AÇÚCAR', 'UN', "
            "4, 0)",
            // on credit, with the carrier, four items of four CSTs and one whose product is gone
            "insert into c000061 (CODIGO, NUMERO, CODFILIAL, CODCLIENTE, CODTRANSPORTADOR, CFOP, FAT_TIPO, DATA, "
            "DATA_SAIDA, MOVIMENTO, BASE_CALCULO, VALOR_ICMS, BASE_SUB, ICMS_SUB, VALOR_PRODUTOS, FRETE, SEGURO, "
            "DESCONTO, VALOR_TOTAL_IPI, PIS, COFINS, OUTRAS_DESPESAS, TOTAL_NOTA, FRETE_CONTA, PLACA, PLACA_UF, "
            "VOL_QTDE, VOL_ESPECIE, VOL_MARCA, VOL_NUMERO, PESO_LIQUIDO, PESO_BRUTO, INF1, INF5) values ('N1', "
            "'000123', '000001', '000005', '000001', '5102', 0, '2026-03-10', '2026-03-11', 'S', 100, 18, 0, 0, "
            "118.4, 10, 0, 0.5, 0, 1.65, 7.6, 0, 127.9, 2, 'ABC1D23', 'SP', 3, 'CAIXA', 'RAPIDO', '1 A 3', 20.5, "
            "21.25, 'REF. PEDIDO 55', 'ENTREGAR|NO' || ascii_char(13) || ascii_char(10) || 'PORTAO')",
            "insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CLASSIFICACAO_FISCAL, CFOP, QTDE, UNITARIO, TOTAL, "
            "DESCONTO, CST, BASE_CALCULO, ICMS, VALOR_ICMS, PIS_ALIQUOTA, PIS_BASE, PIS_VALOR, COFINS_ALIQUOTA, "
            "COFINS_BASE, COFINS_VALOR) values ('I4', 'N1', 4, '000126', '25010020', '5102', 1, 2.5, 2.5, 0, '041', 0, "
            "0, 0, 0, 0, 0, 0, 0, 0)",
            "insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CLASSIFICACAO_FISCAL, CFOP, QTDE, UNITARIO, TOTAL, "
            "DESCONTO, CST, BASE_CALCULO, ICMS, VALOR_ICMS, PIS_ALIQUOTA, PIS_BASE, PIS_VALOR, COFINS_ALIQUOTA, "
            "COFINS_BASE, COFINS_VALOR) values ('I1', 'N1', 1, '000123', '10063021', '5102', 2, 50, 100, 0, '000', 100, "
            "18, 18, 1.65, 100, 1.65, 7.6, 100, 7.6)",
            "insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CLASSIFICACAO_FISCAL, CFOP, QTDE, UNITARIO, TOTAL, "
            "DESCONTO, CST, BASE_CALCULO, ICMS, VALOR_ICMS, BASE_SUB) values ('I2', 'N1', 2, '000124', '07133319', "
            "'5102', 0.5, 12, 6, 0.5, '090', 0, 12, 0, 0)",
            "insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CLASSIFICACAO_FISCAL, CFOP, QTDE, UNITARIO, TOTAL, "
            "DESCONTO, CST) values ('I3', 'N1', 3, '000125', '15079011', '5102', 1, 9.9, 9.9, 0, '100')",
            "insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, QTDE, UNITARIO, TOTAL, CST) values ('I5', "
            "'N1', 5, '000999', '5102', 1, 1, 1, '000')",
            "insert into c000117 (CODIGO, COD_NOTA, NUMERO, VENCIMENTO, DOCUMENTO, VALOR) values ('D3', 'N1', '03', "
            "'2026-06-10', '000123/3', 42.64)",
            "insert into c000117 (CODIGO, COD_NOTA, NUMERO, VENCIMENTO, DOCUMENTO, VALOR) values ('D1', 'N1', '01', "
            "'2026-04-10', '000123/1', 42.63)",
            "insert into c000117 (CODIGO, COD_NOTA, NUMERO, VENCIMENTO, DOCUMENTO, VALOR) values ('D2', 'N1', '02', "
            "'2026-05-10', '000123/2', 42.63)",
            // in cash, no carrier, no texts: the other ICMS groups
            "insert into c000061 (CODIGO, NUMERO, CODFILIAL, CODCLIENTE, CFOP, FAT_TIPO, DATA, DATA_SAIDA, MOVIMENTO, "
            "VALOR_PRODUTOS, TOTAL_NOTA, FRETE_CONTA) values ('N2', '000124', '000001', '000006', '5102', 1, "
            "'2026-03-10', '2026-03-10', 'S', 600, 600, 9)",
        });
        // Each string holds the first ten values of an item, from CODIGO to ICMS_SUB. In V1, 18%
        // of the base 140 is 25.20, less the item's own 18 leaves 7.20. In V6, 90 plus a margin of
        // 30% is 117, and 12% of it, 14.04, less 10.80 leaves 3.24. In V2 the base 66.67 is 100
        // reduced by 33.33%. The six items of 100 make up N2's total of 600.
        const char* itens[] = {
            "'V1', 1, '010', 100, 18, 18, 0, 40, 140, 7.2",  "'V2', 2, '020', 66.67, 18, 12, 33.33, 0, 0, 0",
            "'V3', 3, '030', 0, 18, 0, 0, 0, 50, 9",         "'V4', 4, '051', 0, 18, 0, 0, 0, 0, 0",
            "'V5', 5, '060', 0, 0, 0, 0, 0, 30, 5.4",        "'V6', 6, '070', 90, 12, 10.8, 10, 30, 117, 3.24",
        };
        // The whole fragment replaces %1, so its values must follow the column order of the
        // insert. The pointer from constData stays valid because the temporary byte array lives
        // until the end of the full statement, after executar has returned.
        for (const char* i : itens)
            executar({QStringLiteral("insert into c000062 (CODIGO, ITEM, CST, BASE_CALCULO, ICMS, VALOR_ICMS, "
                                     "ICMS_REDUZIDO, MARGEM_AGREGADA, BASE_SUB, ICMS_SUB, CODNOTA, CODPRODUTO, CFOP, "
                                     "QTDE, UNITARIO, TOTAL) values (%1, 'N2', '000123', '5102', 1, 100, 100)")
                          .arg(QLatin1String(i))
                          .toUtf8()
                          .constData()});
    }
    // Runs the statements in order and commits once after the last. A database error is recorded
    // as a test failure but doesn't stop the loop, so one run shows every statement that fails.
    void executar(std::initializer_list<const char*> sqls) {
        for (const char* s : sqls)
            try {
                // The literals hold accented names such as JOSÉ, so they are decoded as UTF-8 and
                // not as Latin-1.
                db::Consulta(c, QString::fromUtf8(s)).executar();
            } catch (const db::Erro& x) {
                ADD_FAILURE() << x.detalhe().toStdString();
            }
        c.confirmar();
    }
    QString caminho(const char* nome) const { return pasta.filePath(QLatin1String(nome)); }
    // Sorted by name, so that a test can compare it with a fixed list. Comparing the full list
    // also reveals any extra file an export leaves beside its output.
    QStringList arquivos() const { return QDir(pasta.path()).entryList(QDir::Files, QDir::Name); }
    // The export's refusal, or "" when it wrote the file.
    QString exportar(const char* nota, const QString& arquivo) {
        // Both ways out roll back, so a transaction left open by the call doesn't carry over into
        // the next case, which may update the same rows first.
        try {
            fiscal::exportarNotaFiscalTxt(c, QLatin1String(nota), arquivo);
            c.desfazer();
            return {};
        } catch (const core::Erro& x) {
            c.desfazer();
            return x.texto();
        }
    }
    // Picks the records that start with the prefix, in file order. Lines are split at the line
    // feed and trimmed, which drops the carriage return, and decoded from Windows-1252, so
    // expectations can be written with plain accents.
    QStringList linhasCom(const QString& arquivo, const char* prefixo) {
        QStringList r;
        for (const QByteArray& l : ler(arquivo).split('\n'))
            if (l.startsWith(prefixo))
                r << core::deWindows1252(l.trimmed());
        return r;
    }
};

// The records of an invoice on credit, byte for byte: carrier with plate and
// volumes, three duplicates in their order, N by CST (none for "100"), the
// item of a product no longer registered left out, values cut and cleaned.
TEST_F(ArquivoTextoNFe, NotaAPrazo) {
    EXPECT_EQ(exportar("N1", caminho("NF000123.txt")), QString());
    EXPECT_EQ(ler(caminho("NF000123.txt")), esperado("nota_a_prazo.txt"));
    // The output must be the sole entry in the folder: a working file left behind would show up
    // here.
    EXPECT_EQ(arquivos(), QStringList{"NF000123.txt"});
}

// In cash (no Y records), a person (E03), no carrier (X alone), a state in
// lower case (no state code), all texts empty ("Z|" and four blanks), and
// the other ICMS groups.
TEST_F(ArquivoTextoNFe, NotaAVista) {
    // Changed after SetUp because N1's test needs the upper-case state. The database belongs to
    // this test alone, so nothing has to be put back.
    executar({"update c000004 set UF = 'sp' where CODIGO = '000001'"});
    EXPECT_EQ(exportar("N2", caminho("NF000124.txt")), QString());
    EXPECT_EQ(ler(caminho("NF000124.txt")), esperado("nota_a_vista.txt"));
}

// Whose name and document the carrier records carry.
TEST_F(ArquivoTextoNFe, DocumentoENomeDoTransportador) {
    // A carrier registered under the name DESTINATARIO. The expected X03 record shows what the
    // export makes of it: the name and registration number are those of the client, the address
    // and the CNPJ remain the carrier's own.
    executar({"insert into c000010 (CODIGO, TIPO, NOME, CPF, RG, ENDERECO, CIDADE, UF) values ('000004', 2, "
              "'DESTINATARIO', '98.765.432/0001-98', '1', 'RUA D', 'SANTOS', 'SP')"});
    // X04 carries a CNPJ of 14 digits and X05 a CPF of 11. The client's name in the first row is
    // cut at 60 characters, which ends it at "LTDA FI".
    const struct {
        const char* transportador;
        QStringList x;
    } casos[] = {
        {"000004", {"X03|COMERCIAL DE ALIMENTOS BOA VISTA DO NORTE E NORDESTE LTDA FI|110042490114|RUA D|SP|SANTOS",
                    "X04|98765432000198"}},
        // no document: the client's in its place
        {"000003", {"X03|SEM DOCUMENTO||RUA C|SP|SANTOS", "X04|11222333000181"}},
        {"000002", {"X03|JOAO CAMINHONEIRO|123456789|RUA B|SP|SÃO JOSÉ DOS CAMPOS", "X05|12345678909"}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.transportador);
        // Plate and volumes are emptied so that the X records left are the freight line and the
        // two about the carrier, which lets the test compare the full list.
        executar({QStringLiteral("update c000061 set CODTRANSPORTADOR = '%1', PLACA = null, VOL_QTDE = 0 where "
                                 "CODIGO = 'N1'")
                      .arg(QLatin1String(k.transportador))
                      .toUtf8()
                      .constData()});
        ASSERT_EQ(exportar("N1", caminho("NF.txt")), QString());
        // The first record is the same for all rows: N1 has FRETE_CONTA 2, which comes out as 1.
        EXPECT_EQ(linhasCom(caminho("NF.txt"), "X"), QStringList{"X|1"} + k.x);
    }
}

TEST_F(ArquivoTextoNFe, Recusas) {
    // an older file of the name stays whole when the export is refused or fails
    QFile antigo(caminho("NF.txt"));
    // Fatal, because without this older file the checks in the loop would say nothing about
    // whether it survives.
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("antigo");
    antigo.close();
    // Four rows spoil one stored value and give the statement that restores it. The last two need
    // no change to the data: one names a folder that doesn't exist, the other an invoice code that
    // was not seeded. Their null statements are skipped in the loop.
    const struct {
        const char* sql;
        const char* desfaz;
        const char* nota;
        QString arquivo;
        QString mensagem;
    } casos[] = {
        {"update c000004 set COD_MUNICIPIO_IBGE = '' where CODIGO = '000001'",
         "update c000004 set COD_MUNICIPIO_IBGE = '3550308' where CODIGO = '000001'", "N1", caminho("NF.txt"),
         QStringLiteral("Código do Município Não Informado para a Empresa, Verifique!!!")},
        {"update c000004 set CNPJ = '12.ABC.345/0001-95' where CODIGO = '000001'",
         "update c000004 set CNPJ = '12.345.678/0001-95' where CODIGO = '000001'", "N1", caminho("NF.txt"),
         QStringLiteral("O CNPJ da empresa (12.ABC.345/0001-95) tem letras: o arquivo do emissor de NF-e aceita "
                        "somente números.")},
        {"update c000007 set CPF = '11.ZZZ.333/0001-81' where CODIGO = '000005'",
         "update c000007 set CPF = '11.222.333/0001-81' where CODIGO = '000005'", "N1", caminho("NF.txt"),
         QStringLiteral("O CNPJ do cliente (11.ZZZ.333/0001-81) tem letras: o arquivo do emissor de NF-e aceita "
                        "somente números.")},
        {"update c000010 set CPF = '98.XYZ.432/0001-98' where CODIGO = '000001'",
         "update c000010 set CPF = '98.765.432/0001-98' where CODIGO = '000001'", "N1", caminho("NF.txt"),
         QStringLiteral("O CNPJ do transportador (98.XYZ.432/0001-98) tem letras: o arquivo do emissor de NF-e "
                        "aceita somente números.")},
        {nullptr, nullptr, "N1", caminho("falta/NF.txt"), QStringLiteral("Falha ao inciar nota fiscal")},
        {nullptr, nullptr, "XX", caminho("NF.txt"), QStringLiteral("Nota Fiscal não encontrada.")},
    };
    // Each row must start from good data. If a spoiled value stayed, its refusal could hide the
    // one the next row expects, so the restoring statement runs even after a failed expectation,
    // which EXPECT allows and ASSERT would not.
    for (const auto& k : casos) {
        SCOPED_TRACE(k.mensagem.toStdString());
        if (k.sql)
            executar({k.sql});
        EXPECT_EQ(exportar(k.nota, k.arquivo), k.mensagem);
        // Checked after every row: no second file has appeared, and the older one still holds its
        // own bytes.
        EXPECT_EQ(arquivos(), QStringList{"NF.txt"});
        EXPECT_EQ(ler(caminho("NF.txt")), QByteArray("antigo"));
        if (k.desfaz)
            executar({k.desfaz});
    }
}

// The registration files: every carrier with a document, every active
// product with a CST, or the one on the screen.
TEST_F(ArquivoTextoNFe, TransportadoresEProdutos) {
    EXPECT_TRUE(fiscal::exportarTransportadoresTxt(c, caminho("TRANSPORTADOR.txt")));
    EXPECT_EQ(ler(caminho("TRANSPORTADOR.txt")), esperado("TRANSPORTADOR.txt"));
    EXPECT_TRUE(fiscal::exportarProdutosTxt(c, caminho("PRODUTO.txt")));
    EXPECT_EQ(ler(caminho("PRODUTO.txt")), esperado("PRODUTO.txt"));

    // Asking for one code lifts the filter of the full list: 000003 has no document, yet it is
    // written, with that field blank. The same name is used again, so this also shows that a
    // finished export replaces the earlier file instead of adding to it.
    EXPECT_TRUE(fiscal::exportarTransportadoresTxt(c, caminho("TRANSPORTADOR.txt"), QStringLiteral("000003")));
    EXPECT_EQ(ler(caminho("TRANSPORTADOR.txt")),
              QByteArray("TRANSPORTADORA|1|\r\nA|1.01\r\nX|CPF||SEM DOCUMENTO||RUA C |SANTOS|SP|\r\n"));
    // Product 000126 has SITUACAO 1 and is still exported when named. Its CST 041 is split into 41
    // and 0 in the N record, and the price 2.5 is written with four decimals.
    EXPECT_TRUE(fiscal::exportarProdutosTxt(c, caminho("PRODUTO.txt"), QStringLiteral("000126")));
    EXPECT_EQ(ler(caminho("PRODUTO.txt")),
              QByteArray("PRODUTO|1|\r\nA|1.01\r\nI|000126|SAL|123||||UN|2.5000|||||\r\nM|0|1\r\nN|41|0|1|||||\r\n"));
    EXPECT_EQ(arquivos(), (QStringList{"PRODUTO.txt", "TRANSPORTADOR.txt"}));

    // a carrier CNPJ with letters stops the whole file before it is written
    executar({"update c000010 set CPF = '98.XYZ.432/0001-98' where CODIGO = '000001'"});
    // The call must throw, so reaching the line after it is a failure. The message includes the
    // carrier's code, which tells the user which row of a long list to correct.
    try {
        fiscal::exportarTransportadoresTxt(c, caminho("T2.txt"));
        ADD_FAILURE() << "written";
    } catch (const core::Erro& x) {
        EXPECT_EQ(x.texto(), QStringLiteral("O CNPJ do transportador 000001 (98.XYZ.432/0001-98) tem letras: o "
                                            "arquivo do emissor de NF-e aceita somente números."));
    }
    EXPECT_FALSE(QFile::exists(caminho("T2.txt")));
}

TEST_F(ArquivoTextoNFe, Formatos) {
    // The value 2.675 has no exact double and is stored slightly below, so rounding the double
    // itself would give 2.67; going through Moeda gives 2.68. Zero and negative amounts still
    // print through decimalPontoZero, as 0.00 and -1.50. The last row shows that no thousands
    // separator is added.
    const struct {
        double valor;
        int casas;
        const char* d;
        const char* z2;
    } casos[] = {
        {0.5, 4, "0.5000", "0.50"}, {12, 2, "12.00", "12.00"},  {0, 2, "", "0.00"},
        {-1.5, 2, "", "-1.50"},     {2.675, 2, "2.68", "2.68"}, {1234567.891, 3, "1234567.891", "1234567.89"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.valor);
        EXPECT_EQ(fiscal::decimalPonto(Moeda::deDouble(k.valor), k.casas), QLatin1String(k.d));
        EXPECT_EQ(fiscal::decimalPontoZero(Moeda::deDouble(k.valor)), QLatin1String(k.z2));
    }
    EXPECT_EQ(fiscal::codigoIbgeDaUf(QStringLiteral("SP")), QStringLiteral("35"));
    EXPECT_EQ(fiscal::codigoIbgeDaUf(QStringLiteral("TO")), QStringLiteral("17"));
    // The lookup is case-sensitive: the invoice test with a lower-case state depends on this
    // result. A code with no entry, such as EX, gives an empty string rather than an error.
    EXPECT_EQ(fiscal::codigoIbgeDaUf(QStringLiteral("sp")), QString());
    EXPECT_EQ(fiscal::codigoIbgeDaUf(QStringLiteral("EX")), QString());
    EXPECT_EQ(fiscal::apenasNumeros(QStringLiteral("(11) 3333-4444")), QStringLiteral("1133334444"));
    EXPECT_EQ(fiscal::dataTxt(QDate(2026, 1, 5)), QStringLiteral("2026-01-05"));
    // An invalid date gives an empty field.
    EXPECT_EQ(fiscal::dataTxt(QDate()), QString());
}

// Out of its order an operation writes nothing; a note dropped halfway leaves
// no file and an older one of the name whole.
TEST_F(ArquivoTextoNFe, OrdemDasOperacoes) {
    // On a new object each of these calls returns false. Out-of-order use is reported by the
    // return value and not by an exception, so callers have to check it.
    fiscal::ExportacaoNFeTxt e;
    EXPECT_FALSE(e.participanteAdicionar({}));
    EXPECT_FALSE(e.participanteFim());
    EXPECT_FALSE(e.produtoAdicionar({}));
    EXPECT_FALSE(e.notaItem({}));
    EXPECT_FALSE(e.notaFim(QStringLiteral("x")));
    // Giving the path doesn't open a note yet; that takes a successful call to nota. Until then
    // items, invoice totals and the end are refused, and nothing appears on disk.
    e.notaInicio(caminho("N.txt"));
    EXPECT_FALSE(e.notaItem({}));
    EXPECT_FALSE(e.notaFatura(QStringLiteral("1"), Moeda(), Moeda(), Moeda()));
    EXPECT_FALSE(e.notaFim(QString()));  // no file was begun
    EXPECT_FALSE(QFile::exists(caminho("N.txt")));

    QFile antigo(caminho("N.txt"));
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("antigo");
    antigo.close();
    // The same object is used again after the refused end, this time over an existing file.
    e.notaInicio(caminho("N.txt"));
    ASSERT_TRUE(e.nota({}));
    EXPECT_TRUE(e.notaItem({}));
    EXPECT_FALSE(e.notaDuplicata(QStringLiteral("1"), QDate(), Moeda()));  // before the totals
    // A product can't be added while a note is open.
    EXPECT_FALSE(e.produtoAdicionar({}));
    // Dropping the note must leave the folder as it was before notaInicio: the old bytes in N.txt
    // and no working file beside it. After that the object refuses totals, since it has no open
    // note.
    e.descartarNota();
    EXPECT_EQ(ler(caminho("N.txt")), QByteArray("antigo"));
    EXPECT_EQ(arquivos(), QStringList{"N.txt"});
    EXPECT_FALSE(e.notaTotais({}));

    // a registration export ended writes its count and starts afresh
    e.produtoInicio(caminho("P.txt"));
    EXPECT_TRUE(e.produtoAdicionar({}));
    EXPECT_EQ(e.quantidade(), 1);
    EXPECT_TRUE(e.produtoFim());
    // The count goes back to zero at the end, so quantidade has to be read before produtoFim. A
    // second end is refused because the first has closed the export.
    EXPECT_EQ(e.quantidade(), 0);
    EXPECT_FALSE(e.produtoFim());
}

}  // namespace
