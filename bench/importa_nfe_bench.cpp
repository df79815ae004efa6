// The import of a supplier's note of 500 items against 200,000 products: the file read into the document model
// and every item matched (a third by the supplier's reference, a third by GTIN, a third found nowhere and given a
// made barcode), against the raw reference: the same look-ups straight through Firebird's own interface
// (statements prepared once). Import and reference alternate pair by pair (the order swapped every pair); the
// medians, the reading alone and the ratio are printed.
//
//   bench_importa_nfe [pairs=15] [items=500]
#include "compras/importa_nfe.h"
#include "core/documentos.h"
#include "core/estrutura.h"
#include "db/motor.h"
#include "motor_direto.h"
#include "support/banco_teste.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

// Products are numbered 1 to kProdutos with six-digit codes, so an item number k has a seeded
// counterpart only up to this value.
constexpr int kProdutos = 200000;

// Takes a copy, so sorting leaves the caller's samples in the order they were measured. An even
// count averages the two middle values: {4, 1, 2, 3} gives 2.5. The vector must hold at least one
// value.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ms(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Item k's supplier code and GTIN: k % 3 == 0 a reference of product k, 1 the barcode of product k, 2 nothing.
std::pair<QString, QString> codigosItem(int k) {
    // The strings must agree with the rows seeded in main: k = 3 gives REF-3, stored for product
    // 000003; k = 4 gives GTIN 7890000000004, the barcode of product 000004; k = 5 gives Z-5,
    // which matches no row.
    switch (k % 3) {
    case 0:
        return {QStringLiteral("REF-%1").arg(k), QStringLiteral("SEM GTIN")};
    case 1:
        return {QStringLiteral("B-%1").arg(k), QStringLiteral("789%1").arg(k, 10, 10, QLatin1Char('0'))};
    default:
        return {QStringLiteral("Z-%1").arg(k), QStringLiteral("SEM GTIN")};
    }
}

// The fixture note with its first item repeated `itens` times.
QByteArray notaGrande(int itens) {
    QFile f(QStringLiteral(OMBRISA_FONTES_DIR "/tests/compras/xml/nota_fornecedor.xml"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("fixture not found");
    const QString x = QString::fromUtf8(f.readAll());
    // Everything from the first item up to the totals is replaced by the copies, so further items
    // of the fixture are dropped. Both markers must be present in it.
    const qsizetype ini = x.indexOf(QStringLiteral("<det nItem=\"1\">"));
    const qsizetype fim = x.indexOf(QStringLiteral("<total>"));
    // The + 6 is the length of the closing tag, which keeps it inside the copied item.
    const QString det = x.mid(ini, x.indexOf(QStringLiteral("</det>"), ini) + 6 - ini);
    QString itensXml;
    for (int k = 1; k <= itens; ++k) {
        const auto [cProd, cEAN] = codigosItem(k);
        QString d = det;
        // These replacements match the fixture's text literally. If its first item changed code or
        // GTIN, they would do nothing and every copy would carry the same values.
        d.replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"%1\"").arg(k));
        d.replace(QStringLiteral("<cProd>A-77</cProd>"), QStringLiteral("<cProd>%1</cProd>").arg(cProd));
        d.replace(QStringLiteral("<cEAN>SEM GTIN</cEAN>"), QStringLiteral("<cEAN>%1</cEAN>").arg(cEAN));
        itensXml += d;
    }
    return (x.left(ini) + itensXml + x.mid(fim)).toUtf8();
}

// The status wrapper is built from master, so master has to stay declared first. Attachments must
// be detached before this object goes, since its destructor releases the provider and the status.
struct Motor {
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st{master->getStatus()};
    IProvider* provedor = master->getDispatcher();
    ~Motor() {
        provedor->release();
        st.dispose();
    }
};

// One statement of one text parameter, prepared once, answering whether a row came.
struct Busca {
    // Held by reference: the Motor must outlive the search, whose destructor still uses its
    // status.
    Motor& m;
    IStatement* s = nullptr;
    IMessageMetadata* entrada = nullptr;
    IMessageMetadata* saida = nullptr;
    std::vector<unsigned char> bufEntrada, bufSaida;
    Busca(Motor& motor, IAttachment* a, ITransaction* t, const char* sql) : m(motor) {
        s = a->prepare(&m.st, t, 0, sql, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        entrada = s->getInputMetadata(&m.st);
        saida = s->getOutputMetadata(&m.st);
        // Both message buffers are sized once from the statement's metadata and reused by each
        // search.
        bufEntrada.resize(entrada->getMessageLength(&m.st));
        bufSaida.resize(saida->getMessageLength(&m.st));
    }
    ~Busca() {
        entrada->release();
        saida->release();
        s->free(&m.st);
    }
    bool achar(ITransaction* t, const std::string& v) {
        // The parameter is laid out as a VARCHAR, a two-byte length followed by the bytes: "REF-3"
        // writes 5 and then its five characters. The value must fit the parameter's declared
        // length.
        unsigned char* p = bufEntrada.data() + entrada->getOffset(&m.st, 0);
        const std::uint16_t n = std::uint16_t(v.size());
        std::memcpy(p, &n, 2);
        std::memcpy(p + 2, v.data(), v.size());
        // A zero null indicator tells Firebird that the parameter has a value.
        std::memset(bufEntrada.data() + entrada->getNullOffset(&m.st, 0), 0, 2);
        IResultSet* rs = s->openCursor(&m.st, t, entrada, bufEntrada.data(), saida, 0);
        const bool achou = rs->fetchNext(&m.st, bufSaida.data()) == IStatus::RESULT_OK;
        // The cursor is closed after one fetch so that the same prepared statement can be opened
        // again for the next value.
        rs->close(&m.st);
        return achou;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    const int pares = argc > 1 ? std::atoi(argv[1]) : 15;
    const int itens = argc > 2 ? std::atoi(argv[2]) : 500;
    try {
        teste::BancoTeste banco;
        db::Conexao conexao{db::Modo::Explicito};
        conexao.abrir(banco.parametros());
        // the indexes a live database gets at start, so a template made from an older schema measures the same
        core::GarantirIndices(conexao);
        // The loop runs inside the server, which spares a round trip per row. Every third product
        // also gets a reference for supplier 000001: i = 2 stores product 000003, barcode
        // 7890000000003 and REF-3.
        conexao.executar(QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < %1) do begin "
            "insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOVENDA, QTDE_EMBALAGEM) values "
            "(lpad(:i + 1, 6, '0'), 'PRODUTO ' || :i, '789' || lpad(:i + 1, 10, '0'), 'UN', 10, 1); "
            "if (mod(:i + 1, 3) = 0) then insert into FORNECEDOR_CODIGO (CODFORNECEDOR, CODPRODUTO, CODIGO, PRECO) "
            "values ('000001', lpad(:i + 1, 6, '0'), 'REF-' || (:i + 1), 0); i = i + 1; end end")
                             .arg(kProdutos));
        // The reference reads through its own attachment, which sees these rows only once they are
        // committed.
        conexao.confirmar();
        const QByteArray xml = notaGrande(itens);

        Motor m;
        IAttachment* a = bench::anexarDireto(m.master, m.provedor, m.st, banco.parametros());
        // Read-only, read committed with record versions: the one transaction serves the whole run
        // and reads the last committed rows without waiting for the import's connection.
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait};
        ITransaction* t = a->startTransaction(&m.st, sizeof tpb, tpb);
        {
            // The searches live in an inner block so that their statements are freed before the
            // commit and detach below. Concatenating '' turns the sort key into an expression,
            // which keeps Firebird from walking that column's index for the order instead of using
            // the one that fits the filter.
            Busca referencia(m, a, t,
                             "select first 1 CODPRODUTO from FORNECEDOR_CODIGO where CODFORNECEDOR = '000001' and "
                             "CODIGO = ? order by CODPRODUTO || ''");
            const char* colunas = "select first 1 CODIGO, PRODUTO, CODBARRA, PRECOVENDA, QTDE_EMBALAGEM from c000025 ";
            Busca porBarras(m, a, t, (std::string(colunas) + "where CODBARRA = ? order by CODIGO || ''").c_str());
            Busca porCodigo(m, a, t, (std::string(colunas) + "where CODIGO = ?").c_str());

            std::vector<double> tImporta, tLeitura, tReferencia;
            // The warm-up pairs, -2 and -1, run one in each order, because -1 % 2 is -1 and takes
            // the else branch.
            for (int par = -2; par < pares; ++par) {  // two pairs of warm-up
                double ti = 0, tl = 0, tr = 0;
                auto importar = [&] {
                    const auto i0 = Relogio::now();
                    const compras::NotaImportada n = compras::lerNotaFornecedor(xml);
                    // Reading is timed from the same start as the whole import, so tl is contained
                    // in ti.
                    tl = ms(i0, Relogio::now());
                    for (int k = 0; k < n.nfe.Det.Count(); ++k)
                        compras::casarProduto(conexao, QStringLiteral("000001"), n.nfe.Det.Items(k).Prod,
                                              QStringLiteral("%1").arg(k + 1, 6, 10, QLatin1Char('0')));
                    ti = ms(i0, Relogio::now());
                };
                auto raw = [&] {
                    const auto i0 = Relogio::now();
                    for (int k = 1; k <= itens; ++k) {
                        const auto [cProd, cEAN] = codigosItem(k);
                        // Each item tries the supplier's reference first. Item 3 costs two
                        // look-ups (reference, product), item 4 two (reference, barcode) and item
                        // 5 three (reference, its code as a barcode, the made barcode); 500 items
                        // make 1167.
                        if (referencia.achar(t, cProd.toStdString()))
                            porCodigo.achar(t, QStringLiteral("%1").arg(k, 6, 10, QLatin1Char('0')).toStdString());
                        else if (k % 3 == 1)
                            porBarras.achar(t, cEAN.toStdString());
                        else if (!porBarras.achar(t, cProd.toStdString())) {
                            // Twelve digits, to which the check digit is added: item 5 starts from
                            // 978100000005.
                            QString feita = QStringLiteral("978100%1").arg(k, 6, 10, QLatin1Char('0'));
                            porBarras.achar(t, (feita + core::CalculaDigEAN13(feita)).toStdString());
                        }
                    }
                    tr = ms(i0, Relogio::now());
                };
                if (par % 2 == 0) {
                    importar();
                    raw();
                } else {
                    raw();
                    importar();
                }
                if (par >= 0) {
                    tImporta.push_back(ti);
                    tLeitura.push_back(tl);
                    tReferencia.push_back(tr);
                }
            }
            // The printed ratio leaves the reading out, as the reference does not parse the file:
            // 120 ms of import with 20 ms of reading against 80 ms gives 1.25x.
            const double mi = mediana(tImporta), mr = mediana(tReferencia);
            std::printf("%d itens, %d produtos, %d pares   importacao %8.1f ms (leitura %6.1f ms)   referencia "
                        "%8.1f ms   razao das buscas %.2fx\n",
                        itens, kProdutos, pares, mi, mediana(tLeitura), mr,
                        mr > 0 ? (mi - mediana(tLeitura)) / mr : 0.0);
        }
        // Commit and detach come while m is still alive, as both report through its status.
        t->commit(&m.st);
        a->detach(&m.st);
    } catch (const Firebird::FbException& e) {
        // FbException does not derive from std::exception and needs its own handler. By now m has
        // been destroyed, so the master interface is fetched again to format the message.
        char texto[512];
        fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "%s\n", texto);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
