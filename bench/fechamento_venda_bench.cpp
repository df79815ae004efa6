// The posting of a sale paid in cash, by credit card in 3 and by store credit in 3
// (down payment, three instalments, three card rows, three cash-book rows, the
// sale, one stock movement per item, the client's last purchase, the code draws),
// for 10, 100 and 1,000 items, against the raw reference: the very rows that
// posting wrote, read back once, written again through Firebird's own interface
// (statements prepared once, the code draws each committed on a second
// attachment as the posting's are, the rows in one transaction). Posting and
// reference alternate pair by pair (the order swapped every pair); the medians
// and their ratio are printed, with the database's forced writes off, then on.
//
//   bench_fechamento_venda [pairs for 10 items=60] [for 100=40] [for 1,000=10]
#include "db/motor.h"
#include "motor_direto.h"
#include "support/banco_teste.h"
#include "vendas/fechamento_venda.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

constexpr int kProdutos = 1000;

core::Moeda reais(int n) { return core::Moeda::deCentavos(std::int64_t(n) * 100); }

QString codigo6(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

// Sale codes far from the clients', products' and counters' codes, so that a
// sale's code is found in a row's text without mistaking another column.
int proximaVenda = 500000;

vendas::FechamentoVenda venda(int itens) {
    vendas::FechamentoVenda f;
    f.codigo = codigo6(++proximaVenda);
    f.data = QDateTime(QDate(2025, 1, 5), QTime(14, 30));
    f.codcaixa = QStringLiteral("000099");
    f.codvendedor = QStringLiteral("000001");
    f.codcliente = QStringLiteral("000001");
    f.nomeCliente = QStringLiteral("JOAO CLIENTE");
    f.planoVendaAv = QStringLiteral("000010");
    f.planoVendaAp = QStringLiteral("000011");
    for (int i = 0; i < itens; ++i) {
        vendas::ItemVenda it;
        it.ITEM = QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        it.CODPRODUTO = codigo6(i + 1);
        it.QTDE = 1;
        it.UNITARIO = it.TOTAL = reais(10);
        it.CST = QStringLiteral("000");
        it.PISCOFINS = QStringLiteral("S");
        f.itens << it;
    }
    const core::Moeda total = reais(10 * itens), terco = reais(itens * 10 / 10 * 3);
    f.valores.rsubtotal = f.valores.rtotal = total;
    f.valores.rcartaocred = terco;
    f.valores.rcrediario = terco;
    f.valores.rdinheiro = total - terco - terco;
    f.cadastroCartao = true;
    f.credito = {QStringLiteral("001"), 3};
    const std::vector<core::Moeda> partes = core::repartir(terco, 3, 2);
    for (int n = 1; n <= 3; ++n)
        f.plano.push_back({n, QDateTime(QDate(2025, 1, 5).addMonths(n), QTime(0, 0)), partes[size_t(n - 1)],
                           f.codigo + QStringLiteral("/%1").arg(n), QStringLiteral("CARTEIRA")});
    f.pis = 0.65;
    f.cofins = 3;
    return f;
}

// The engine's interface, its errors thrown as text.
struct Motor {
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st{master->getStatus()};
    IProvider* provedor = master->getDispatcher();
    ~Motor() {
        provedor->release();
        st.dispose();
    }
    IAttachment* anexar(const db::Parametros& p) { return bench::anexarDireto(master, provedor, st, p); }
    // read committed, record versions, no wait: the posting's own transactions
    ITransaction* iniciar(IAttachment* a) {
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait};
        return a->startTransaction(&st, sizeof tpb, tpb);
    }
};

// One table's rows as the posting wrote them: the columns its insert names,
// each row in the engine's own message layout, ready to be written again.
struct Tabela {
    std::string nome, colunas;
    bool codigoSorteado = false;  // CODIGO comes from the table's counter
    std::string daVenda;          // the condition that finds the captured sale's rows
    Tabela(const char* n, const char* c, bool sorteado, const char* condicao)
        : nome(n), colunas(c), codigoSorteado(sorteado), daVenda(condicao) {}
    IMessageMetadata* meta = nullptr;
    IStatement* inserir = nullptr;
    std::vector<std::vector<unsigned char>> linhas;
};

// Reads the captured sale's rows of the table.
void lerLinhas(Motor& m, IAttachment* a, ITransaction* t, Tabela& tab, const std::string& venda) {
    const std::string sql =
        "select " + tab.colunas + " from " + tab.nome + " where " + tab.daVenda + " '" + venda + "' order by CODIGO";
    IStatement* s = a->prepare(&m.st, t, 0, sql.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    tab.meta = s->getOutputMetadata(&m.st);
    IResultSet* rs = s->openCursor(&m.st, t, nullptr, nullptr, tab.meta, 0);
    std::vector<unsigned char> buf(tab.meta->getMessageLength(&m.st));
    while (rs->fetchNext(&m.st, buf.data()) == IStatus::RESULT_OK)
        tab.linhas.push_back(buf);
    rs->close(&m.st);
    s->free(&m.st);
    std::string marcas;
    for (unsigned i = 0; i < tab.meta->getCount(&m.st); ++i)
        marcas += i ? ", ?" : "?";
    const std::string ins = "insert into " + tab.nome + " (" + tab.colunas + ") values (" + marcas + ")";
    tab.inserir = a->prepare(&m.st, t, 0, ins.c_str(), SQL_DIALECT_V6, 0);
}

// Where a text column's bytes sit in a row.
struct Texto {
    unsigned char* dados;
    unsigned tamanho;
};

Texto texto(Motor& m, IMessageMetadata* meta, unsigned i, unsigned char* linha) {
    unsigned char* p = linha + meta->getOffset(&m.st, i);
    if (meta->getType(&m.st, i) == SQL_VARYING) {
        std::uint16_t n;
        std::memcpy(&n, p, 2);
        return {p + 2, n};
    }
    return {p, meta->getLength(&m.st, i)};
}

bool ehTexto(Motor& m, IMessageMetadata* meta, unsigned i) {
    const unsigned tipo = meta->getType(&m.st, i);
    return tipo == SQL_VARYING || tipo == SQL_TEXT;
}

// A statement's parameters written in its own message layout (no conversion left to guess).
struct Mensagem {
    Motor& m;
    IMessageMetadata* meta;
    std::vector<unsigned char> buf;
    Mensagem(Motor& motor, IMessageMetadata* md) : m(motor), meta(md), buf(md->getMessageLength(&motor.st)) {
        for (unsigned i = 0; i < meta->getCount(&m.st); ++i)
            std::memset(buf.data() + meta->getNullOffset(&m.st, i), 0, sizeof(short));
    }
    ~Mensagem() { meta->release(); }
    unsigned char* em(unsigned i) { return buf.data() + meta->getOffset(&m.st, i); }
    void inteiro(unsigned i, long long v) {
        switch (meta->getType(&m.st, i)) {
        case SQL_SHORT: { const short x = short(v); std::memcpy(em(i), &x, sizeof x); break; }
        case SQL_LONG: { const ISC_LONG x = ISC_LONG(v); std::memcpy(em(i), &x, sizeof x); break; }
        default: { const ISC_INT64 x = v; std::memcpy(em(i), &x, sizeof x); break; }
        }
    }
    long long inteiro(unsigned i) {
        switch (meta->getType(&m.st, i)) {
        case SQL_SHORT: { short x; std::memcpy(&x, em(i), sizeof x); return x; }
        case SQL_LONG: { ISC_LONG x; std::memcpy(&x, em(i), sizeof x); return x; }
        default: { ISC_INT64 x; std::memcpy(&x, em(i), sizeof x); return x; }
        }
    }
    void texto(unsigned i, const std::string& v) {
        unsigned char* p = em(i);
        if (meta->getType(&m.st, i) == SQL_VARYING) {
            const std::uint16_t n = std::uint16_t(v.size());
            std::memcpy(p, &n, 2);
            std::memcpy(p + 2, v.data(), v.size());
        } else {
            std::memset(p, ' ', meta->getLength(&m.st, i));
            std::memcpy(p, v.data(), v.size());
        }
    }
    void dia(unsigned i, const QDate& d) {
        const ISC_DATE data = m.master->getUtilInterface()->encodeDate(unsigned(d.year()), unsigned(d.month()),
                                                                      unsigned(d.day()));
        if (meta->getType(&m.st, i) == SQL_TYPE_DATE) {
            std::memcpy(em(i), &data, sizeof data);
            return;
        }
        const ISC_TIMESTAMP ts{data, 0};
        std::memcpy(em(i), &ts, sizeof ts);
    }
};

// The raw reference: the counters drawn on their own attachment, each draw
// committed, then the rows of the sale `venda` (the captured sale's code
// replaced by it, the drawn codes given) and the client's update, one commit.
struct Referencia {
    Motor& m;
    IAttachment* a = nullptr;
    IAttachment* sorteio = nullptr;
    std::vector<Tabela> tabelas;
    std::string vendaLida;
    IStatement* sortear = nullptr;
    IStatement* cliente = nullptr;

    Referencia(Motor& motor, const db::Parametros& p, const QString& venda) : m(motor), vendaLida(venda.toStdString()) {
        a = m.anexar(p);
        sorteio = m.anexar(p);
        ITransaction* t = m.iniciar(a);
        tabelas.emplace_back("c000044",
                           "CODIGO, CODCAIXA, CODOPERADOR, DATA, ENTRADA, SAIDA, VALOR, CODCONTA, MOVIMENTO, HISTORICO, "
                           "SITUACAO",
                           true, "HISTORICO containing");
        tabelas.emplace_back("c000049",
                           "CODIGO, CODVENDA, CODVENDEDOR, CODCAIXA, CODCLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, "
                           "VALOR_ORIGINAL, VALOR_PAGO, VALOR_JUROS, VALOR_ATUAL, VALOR_DESCONTO, DOCUMENTO, TIPO, "
                           "SITUACAO, FILTRO, CODREGIAO, CODCEDENTE, NUMERO_CUPOM, HISTORICO",
                           false, "CODVENDA =");
        tabelas.emplace_back("c000048",
                           "CODIGO, DATA, CODCLIENTE, CODVENDEDOR, CODCAIXA, TOTAL, SUBTOTAL, MEIO_DINHEIRO, "
                           "MEIO_CHEQUEAV, MEIO_CHEQUEAP, MEIO_CARTAOCRED, MEIO_CARTAODEB, MEIO_CREDIARIO, "
                           "MEIO_CONVENIO, MEIO_FINANCEIRA, DESCONTO, ACRESCIMO, OBS, NUMERO_CUPOM_FISCAL, "
                           "CUPOM_FISCAL, RETIRADO, COD_FINANCEIRA, COD_FINANCEIRA_LANCTO, SAT, SIT_NFE",
                           false, "CODIGO =");
        tabelas.emplace_back("c000124",
                           "CODIGO, COD_VENDA, BANCO, COD_CLIENTE, DATA_VENDA, VALOR, COMISSAO, LIQUIDO, "
                           "DATA_RECEBIMENTO, DATA_BAIXA, SITUACAO, TIPO, PARCELA, VALOR_TOTAL",
                           true, "COD_VENDA =");
        tabelas.emplace_back("c000032",
                           "CODIGO, CODNOTA, CODPRODUTO, UNITARIO, TOTAL, DATA, NUMERONOTA, CODCLIENTE, MOVIMENTO, "
                           "CODVENDEDOR, CODGRADE, SERIAL, UNIDADE, QTDE, MOVIMENTO_ESTOQUE, CST, ALIQUOTA, "
                           "CUPOM_NUMERO, CUPOM_MODELO, CUPOM_ITEM, ECF_SERIE, ECF_CAIXA, LOTE_FABRICACAO, DESCONTO, "
                           "ACRESCIMO, CODBARRA, CODSUBGRUPO, PIS, COFINS, CREDITO_ICMS",
                           true, "CODNOTA =");
        for (Tabela& tab : tabelas)
            lerLinhas(m, a, t, tab, vendaLida);
        t->commit(&m.st);
        ITransaction* ts = m.iniciar(sorteio);
        sortear = sorteio->prepare(&m.st, ts, 0,
                                   "update c000000 set SEQUENCIA = case when SEQUENCIA >= 1 then SEQUENCIA + ? else "
                                   "? + 1 end where CODIGO = ? returning old.SEQUENCIA",
                                   SQL_DIALECT_V6, 0);
        ts->commit(&m.st);
        ITransaction* tc = m.iniciar(a);
        cliente = a->prepare(&m.st, tc, 0, "update c000007 set DATA_ULTIMACOMPRA = ? where CODIGO = ?", SQL_DIALECT_V6,
                             0);
        tc->commit(&m.st);
    }

    ~Referencia() {
        for (Tabela& tab : tabelas) {
            tab.inserir->free(&m.st);
            tab.meta->release();
        }
        sortear->free(&m.st);
        cliente->free(&m.st);
        a->detach(&m.st);
        sorteio->detach(&m.st);
    }

    long long sortearCodigos(const char* contador, int n) {
        Mensagem e(m, sortear->getInputMetadata(&m.st));
        Mensagem s(m, sortear->getOutputMetadata(&m.st));
        e.inteiro(0, n);
        e.inteiro(1, n);
        e.texto(2, contador);
        ITransaction* t = m.iniciar(sorteio);
        sortear->execute(&m.st, t, e.meta, e.buf.data(), s.meta, s.buf.data());
        t->commit(&m.st);
        return std::max<long long>(s.inteiro(0), 1);
    }

    void escrever(const QString& codigoVenda, const QDateTime& data, const QString& codcliente) {
        const std::string novo = codigoVenda.toStdString();
        // each counter drawn once, as the posting draws them
        long long proximo[5] = {};
        for (size_t k = 0; k < tabelas.size(); ++k)
            if (tabelas[k].codigoSorteado)
                proximo[k] = sortearCodigos(tabelas[k].nome.c_str() + 1, int(tabelas[k].linhas.size()));
        ITransaction* t = m.iniciar(a);
        std::vector<unsigned char> linha;
        for (size_t k = 0; k < tabelas.size(); ++k) {
            Tabela& tab = tabelas[k];
            const unsigned colunas = tab.meta->getCount(&m.st);
            for (const std::vector<unsigned char>& lida : tab.linhas) {
                linha = lida;
                for (unsigned i = 0; i < colunas; ++i) {
                    if (!ehTexto(m, tab.meta, i))
                        continue;
                    const Texto x = texto(m, tab.meta, i, linha.data());
                    if (i == 0 && tab.codigoSorteado) {
                        char cod[24];
                        std::snprintf(cod, sizeof cod, "%06lld", proximo[k]++);
                        std::memcpy(x.dados, cod, std::min<unsigned>(6, x.tamanho));
                        continue;
                    }
                    for (unsigned char* p = x.dados; p + vendaLida.size() <= x.dados + x.tamanho; ++p)
                        if (std::memcmp(p, vendaLida.data(), vendaLida.size()) == 0)
                            std::memcpy(p, novo.data(), novo.size());
                }
                tab.inserir->execute(&m.st, t, tab.meta, linha.data(), nullptr, nullptr);
            }
        }
        Mensagem c(m, cliente->getInputMetadata(&m.st));
        c.dia(0, data.date());
        c.texto(1, codcliente.toStdString());
        cliente->execute(&m.st, t, c.meta, c.buf.data(), nullptr, nullptr);
        t->commit(&m.st);
    }
};

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ms(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void medir(bool forcada, int itens, int pares) {
    teste::BancoTeste banco;
    const db::Parametros p = banco.parametros();
    bench::definirEscritaForcada(p, forcada);
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    conexao.abrir(p);
    econexao2.abrir(p);
    conexao.executar(QStringLiteral("execute block as declare i integer = 0; begin "
                                    "while (i < %1) do begin "
                                    "insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOVENDA, SITUACAO, "
                                    "ESTOQUE, CST, ALIQUOTA, PISCOFINS) values (lpad(:i + 1, 6, '0'), 'PRODUTO ' "
                                    "|| :i, '789' || lpad(:i, 10, '0'), 'UN', 10, 0, 1000000, '000', 18, 'S'); "
                                    "i = i + 1; end end")
                         .arg(kProdutos));
    for (const char* s : {
             "insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE) values ('000001', 'JOAO CLIENTE', 1, 0)",
             "insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO, COMISSAO_CREDITO, REC_CREDITO) values "
             "('001', 'VISTO', 1, 3, 30)",
             "update c000001 set PLANO_VENDA_AV = '000010', PLANO_VENDA_AP = '000011'",
             "update c000045 set DATA = '2025-01-05', SITUACAO = 1 where CODIGO = '000099'",
         })
        conexao.executar(QString::fromLatin1(s));
    conexao.confirmar();

    // the first posting: its rows are the reference's
    const vendas::FechamentoVenda primeira = venda(itens);
    vendas::postarVenda(conexao, econexao2, primeira);
    Motor motor;
    Referencia ref(motor, p, primeira.codigo);

    std::vector<double> tPostagem, tReferencia;
    for (int par = -2; par < pares; ++par) {  // two pairs of warm-up
        const vendas::FechamentoVenda f = venda(itens);
        const QString codigoRef = codigo6(++proximaVenda);
        double a = 0, b = 0;
        auto postar = [&] {
            const auto t0 = Relogio::now();
            vendas::postarVenda(conexao, econexao2, f);
            a = ms(t0, Relogio::now());
        };
        auto referencia = [&] {
            const auto t0 = Relogio::now();
            ref.escrever(codigoRef, f.data, f.codcliente);
            b = ms(t0, Relogio::now());
        };
        if (par % 2 == 0) {
            postar();
            referencia();
        } else {
            referencia();
            postar();
        }
        if (par >= 0) {
            tPostagem.push_back(a);
            tReferencia.push_back(b);
        }
    }
    const double mp = mediana(tPostagem), mr = mediana(tReferencia);
    std::printf("escrita forcada %-3s  %5d itens  %3d pares   postagem %9.3f ms   referencia %9.3f ms   razao %.2fx\n",
                forcada ? "sim" : "nao", itens, pares, mp, mr, mr > 0 ? mp / mr : 0.0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    const int pares[3] = {argc > 1 ? std::atoi(argv[1]) : 60, argc > 2 ? std::atoi(argv[2]) : 40,
                          argc > 3 ? std::atoi(argv[3]) : 10};
    try {
        for (const bool forcada : {false, true})
            for (int k = 0; k < 3; ++k)
                medir(forcada, k == 0 ? 10 : k == 1 ? 100 : 1000, pares[k]);
    } catch (const Firebird::FbException& e) {
        char texto[512];
        fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "%s\n", texto);
        return 1;
    }
    return 0;
}
