/*
 * Copies the rows one stored document left in several tables, as raw engine messages, and inserts
 * them again under new document codes, timing that work beside another routine. Referencia's
 * constructor opens two attachments through Motor, loads every Tabela and prepares the statements.
 * After that, each call of escrever draws codes on the second attachment, patches the copied rows,
 * inserts them and commits, then opens the transaction the next call will use. Mensagem fills and
 * reads the small parameter buffers, and alternar measures two callables in pairs and compares the
 * row counts they report.
 */
#include "copia_direta.h"

#include "motor_direto.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace bench {

using namespace Firebird;

// Referencia's destructor still makes its calls through st, so a Motor must outlive every
// Referencia built on it.
Motor::~Motor() {
    provedor->release();
    st.dispose();
}

IAttachment* Motor::anexar(const db::Parametros& p) { return anexarDireto(master, provedor, st, p); }

ITransaction* Motor::iniciar(IAttachment* a) {
    // The block is a list of bytes with no terminator, so its size is passed along. With nowait, a
    // lock conflict raises an error at once instead of blocking the run.
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait};
    return a->startTransaction(&st, sizeof tpb, tpb);
}

namespace {

// Reads the captured document's rows of the table and prepares its insert.
void lerLinhas(Motor& m, IAttachment* a, ITransaction* t, Tabela& tab, const std::string& documento) {
    const std::string sql = "select " + tab.colunas + " from " + tab.nome + " where " + tab.daVenda + " '" +
                            documento + "' order by CODIGO";
    IStatement* s = a->prepare(&m.st, t, 0, sql.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    // The select's output layout is kept and later handed to the insert as its input layout, which
    // is why rows can go back without converting any column. ~Referencia releases it.
    tab.meta = s->getOutputMetadata(&m.st);
    // When no column is named CODIGO, tab.codigo keeps its initial 0.
    for (unsigned i = 0; i < tab.meta->getCount(&m.st); ++i)
        if (std::string(tab.meta->getField(&m.st, i)) == "CODIGO")
            tab.codigo = i;
    if (tab.colunas == "*") {  // every column of the table, named for the insert
        tab.colunas.clear();
        for (unsigned i = 0; i < tab.meta->getCount(&m.st); ++i)
            tab.colunas += (i ? ", " : "") + std::string(tab.meta->getField(&m.st, i));
    }
    IResultSet* rs = s->openCursor(&m.st, t, nullptr, nullptr, tab.meta, 0);
    // One buffer serves the whole cursor; push_back stores a copy of it for each row. The loop
    // ends at the first result other than RESULT_OK.
    std::vector<unsigned char> buf(tab.meta->getMessageLength(&m.st));
    while (rs->fetchNext(&m.st, buf.data()) == IStatus::RESULT_OK)
        tab.linhas.push_back(buf);
    rs->close(&m.st);
    s->free(&m.st);
    std::string marcas;
    for (unsigned i = 0; i < tab.meta->getCount(&m.st); ++i)
        marcas += i ? ", ?" : "?";
    const std::string ins = "insert into " + tab.nome + " (" + tab.colunas + ") values (" + marcas + ")";
    // Prepared under t but run later under other transactions: the statement belongs to the
    // attachment and outlives the commit in the constructor.
    tab.inserir = a->prepare(&m.st, t, 0, ins.c_str(), SQL_DIALECT_V6, 0);
}

// Where a text column's bytes sit in a row.
struct Texto {
    unsigned char* dados;
    unsigned tamanho;
};

// A varying column starts with a two-byte length, so its text begins two bytes in and only the
// used bytes count; a fixed one spans its whole declared length. The pointer leads into the row
// itself, so writing through it changes the row. "ABC" in a varying column of 10 gives the offset
// plus 2 and a size of 3.
Texto texto(Motor& m, IMessageMetadata* meta, unsigned i, unsigned char* linha) {
    unsigned char* p = linha + meta->getOffset(&m.st, i);
    if (meta->getType(&m.st, i) == SQL_VARYING) {
        std::uint16_t n;
        std::memcpy(&n, p, 2);
        return {p + 2, n};
    }
    return {p, meta->getLength(&m.st, i)};
}

// A blob column matches neither type, so escrever passes over it and copies its bytes as they were
// read.
bool ehTexto(Motor& m, IMessageMetadata* meta, unsigned i) {
    const unsigned tipo = meta->getType(&m.st, i);
    return tipo == SQL_VARYING || tipo == SQL_TEXT;
}

}  // namespace

// Takes over the caller's reference to md, which the destructor releases. A null indicator of zero
// means "not null", so every parameter is sent as a value and the caller has to fill each one.
Mensagem::Mensagem(Motor& motor, IMessageMetadata* md) : m(motor), meta(md), buf(md->getMessageLength(&motor.st)) {
    for (unsigned i = 0; i < meta->getCount(&m.st); ++i)
        std::memset(buf.data() + meta->getNullOffset(&m.st, i), 0, sizeof(short));
}

Mensagem::~Mensagem() { meta->release(); }

unsigned char* Mensagem::em(unsigned i) { return buf.data() + meta->getOffset(&m.st, i); }

// The column's type decides how many bytes are written: two, four or, for all the rest, eight, so
// i must be an integer column. No scale is applied: in a column of scale -2, 1234 stands for
// 12.34.
void Mensagem::inteiro(unsigned i, long long v) {
    switch (meta->getType(&m.st, i)) {
    case SQL_SHORT: { const short x = short(v); std::memcpy(em(i), &x, sizeof x); break; }
    case SQL_LONG: { const ISC_LONG x = ISC_LONG(v); std::memcpy(em(i), &x, sizeof x); break; }
    default: { const ISC_INT64 x = v; std::memcpy(em(i), &x, sizeof x); break; }
    }
}

long long Mensagem::inteiro(unsigned i) {
    switch (meta->getType(&m.st, i)) {
    case SQL_SHORT: { short x; std::memcpy(&x, em(i), sizeof x); return x; }
    case SQL_LONG: { ISC_LONG x; std::memcpy(&x, em(i), sizeof x); return x; }
    default: { ISC_INT64 x; std::memcpy(&x, em(i), sizeof x); return x; }
    }
}

// v must not be longer than the column. A varying column gets its length first and then the bytes;
// a fixed one is blanked first, so "42" in a six-byte column is followed by four spaces.
void Mensagem::texto(unsigned i, const std::string& v) {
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

// A DATE column takes the encoded day alone. Any other type is written as a timestamp with a zero
// time, which is midnight of that day.
void Mensagem::dia(unsigned i, const QDate& d) {
    const ISC_DATE data =
        m.master->getUtilInterface()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
    if (meta->getType(&m.st, i) == SQL_TYPE_DATE) {
        std::memcpy(em(i), &data, sizeof data);
        return;
    }
    const ISC_TIMESTAMP ts{data, 0};
    std::memcpy(em(i), &ts, sizeof ts);
}

Referencia::Referencia(Motor& motor, const db::Parametros& p, const QString& documento, std::vector<Tabela> t)
    : m(motor), tabelas(std::move(t)), lida(documento.toStdString()) {
    a = m.anexar(p);
    sorteio = m.anexar(p);
    ITransaction* tr = m.iniciar(a);
    for (Tabela& tab : tabelas)
        lerLinhas(m, a, tr, tab, lida);
    marcarSaldo = a->prepare(&m.st, tr, 0,
                             "execute block as begin rdb$set_context('USER_TRANSACTION', 'ESTOQUE_NA_CONFIRMACAO', 1); "
                             "end",
                             SQL_DIALECT_V6, 0);
    // The rows are already in memory and the statements survive the commit, so the reading
    // transaction can end here. The one opened next is what preparar and escrever work in.
    tr->commit(&m.st);
    corrente = m.iniciar(a);
    ITransaction* ts = m.iniciar(sorteio);
    sortear = sorteio->prepare(&m.st, ts, 0,
                               "update c000000 set SEQUENCIA = case when SEQUENCIA >= 1 then SEQUENCIA + ? else "
                               "? + 1 end where CODIGO = ? returning old.SEQUENCIA",
                               SQL_DIALECT_V6, 0);
    ts->commit(&m.st);
}

// The statements are freed while their attachments are still open, and the standing transaction is
// ended before its attachment is detached.
Referencia::~Referencia() {
    for (Tabela& tab : tabelas) {
        tab.inserir->free(&m.st);
        tab.meta->release();
    }
    sortear->free(&m.st);
    marcarSaldo->free(&m.st);
    corrente->commit(&m.st);
    a->detach(&m.st);
    sorteio->detach(&m.st);
}

// The caller owns the returned statement and has to free it; nothing here keeps track of it.
IStatement* Referencia::preparar(const char* sql) {
    return a->prepare(&m.st, corrente, 0, sql, SQL_DIALECT_V6, 0);
}

// Reserves n codes in a row and returns the first. With n = 3 and a counter at 10, the update
// stores 13 and returns the old 10, so 10, 11 and 12 are taken. A counter at 0 is set to 4 and
// returns 0, which the final max lifts to 1, giving 1, 2 and 3.
long long Referencia::sortearCodigos(const char* contador, int n) {
    Mensagem e(m, sortear->getInputMetadata(&m.st));
    Mensagem s(m, sortear->getOutputMetadata(&m.st));
    e.inteiro(0, n);
    e.inteiro(1, n);
    e.texto(2, contador);
    // The draw commits in its own transaction on the second attachment, so the counter's row is
    // not locked while the document's rows are written.
    ITransaction* t = m.iniciar(sorteio);
    sortear->execute(&m.st, t, e.meta, e.buf.data(), s.meta, s.buf.data());
    t->commit(&m.st);
    return std::max<long long>(s.inteiro(0), 1);
}

void Referencia::escrever(const QString& documento, const std::function<void(ITransaction*)>& depois) {
    const std::string novo = documento.toStdString();
    // each counter drawn once, as the posting draws them
    std::vector<long long> proximo(tabelas.size());
    // The counter's key is the table's name without its first letter: "c000044" draws from
    // "000044".
    for (size_t k = 0; k < tabelas.size(); ++k)
        if (tabelas[k].codigoSorteado)
            proximo[k] = sortearCodigos(tabelas[k].nome.c_str() + 1, int(tabelas[k].linhas.size()));
    ITransaction* t = corrente;
    // A USER_TRANSACTION variable lives only as long as its transaction, so the mark is set again
    // on each call, ahead of the inserts.
    marcarSaldo->execute(&m.st, t, nullptr, nullptr, nullptr, nullptr);
    std::vector<unsigned char> linha;
    for (size_t k = 0; k < tabelas.size(); ++k) {
        Tabela& tab = tabelas[k];
        const unsigned colunas = tab.meta->getCount(&m.st);
        for (const std::vector<unsigned char>& original : tab.linhas) {
            // Only this copy is patched. The stored row keeps the captured code, which the next
            // call searches for again.
            linha = original;
            for (unsigned i = 0; i < colunas; ++i) {
                if (!ehTexto(m, tab.meta, i))
                    continue;
                const Texto x = texto(m, tab.meta, i, linha.data());
                // A drawn code is written as six digits, 42 as "000042", and the column is then
                // skipped so that the text replacement below cannot alter the new code.
                if (i == tab.codigo && tab.codigoSorteado) {
                    char cod[24];
                    std::snprintf(cod, sizeof cod, "%06lld", proximo[k]++);
                    std::memcpy(x.dados, cod, std::min<unsigned>(6, x.tamanho));
                    continue;
                }
                // Replaces in place without moving the bytes that follow, so the new code must be
                // as long as the captured one. In the 12 bytes of "VENDA 000123" the last start
                // tried for a six-byte code is 6, where it matches.
                for (unsigned char* p = x.dados; p + lida.size() <= x.dados + x.tamanho; ++p)
                    if (std::memcmp(p, lida.data(), lida.size()) == 0)
                        std::memcpy(p, novo.data(), novo.size());
            }
            tab.inserir->execute(&m.st, t, tab.meta, linha.data(), nullptr, nullptr);
        }
    }
    // The callback shares the rows' transaction and must leave it open, since the commit comes
    // right after.
    if (depois)
        depois(t);
    t->commit(&m.st);
    corrente = m.iniciar(a);
}

std::vector<Tabela> tabelasDaVenda(bool cartoes) {
    std::vector<Tabela> t;
    // None of the columns listed here holds the sale's code by itself, so the rows are found by
    // searching the text of HISTORICO.
    t.emplace_back("c000044",
                   "CODIGO, CODCAIXA, CODOPERADOR, DATA, ENTRADA, SAIDA, VALOR, CODCONTA, MOVIMENTO, HISTORICO, "
                   "SITUACAO",
                   true, "HISTORICO containing");
    t.emplace_back("c000049",
                   "CODIGO, CODVENDA, CODVENDEDOR, CODCAIXA, CODCLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, "
                   "VALOR_ORIGINAL, VALOR_PAGO, VALOR_JUROS, VALOR_ATUAL, VALOR_DESCONTO, DOCUMENTO, TIPO, "
                   "SITUACAO, FILTRO, CODREGIAO, CODCEDENTE, NUMERO_CUPOM, HISTORICO",
                   false, "CODVENDA =");
    // CODIGO is the sale's own code here, so it is not drawn: the text replacement in escrever
    // turns it into the new document's.
    t.emplace_back("c000048",
                   "CODIGO, DATA, CODCLIENTE, CODVENDEDOR, CODCAIXA, TOTAL, SUBTOTAL, MEIO_DINHEIRO, "
                   "MEIO_CHEQUEAV, MEIO_CHEQUEAP, MEIO_CARTAOCRED, MEIO_CARTAODEB, MEIO_CREDIARIO, "
                   "MEIO_CONVENIO, MEIO_FINANCEIRA, DESCONTO, ACRESCIMO, OBS, NUMERO_CUPOM_FISCAL, "
                   "CUPOM_FISCAL, RETIRADO, COD_FINANCEIRA, COD_FINANCEIRA_LANCTO, SAT, SIT_NFE",
                   false, "CODIGO =");
    if (cartoes)
        t.emplace_back("c000124",
                   "CODIGO, COD_VENDA, BANCO, COD_CLIENTE, DATA_VENDA, VALOR, COMISSAO, LIQUIDO, "
                   "DATA_RECEBIMENTO, DATA_BAIXA, SITUACAO, TIPO, PARCELA, VALOR_TOTAL",
                   true, "COD_VENDA =");
    t.emplace_back("c000032",
                   "CODIGO, CODNOTA, CODPRODUTO, UNITARIO, TOTAL, DATA, NUMERONOTA, CODCLIENTE, MOVIMENTO, "
                   "CODVENDEDOR, CODGRADE, SERIAL, UNIDADE, QTDE, MOVIMENTO_ESTOQUE, CST, ALIQUOTA, "
                   "CUPOM_NUMERO, CUPOM_MODELO, CUPOM_ITEM, ECF_SERIE, ECF_CAIXA, LOTE_FABRICACAO, DESCONTO, "
                   "ACRESCIMO, CODBARRA, CODSUBGRUPO, PIS, COFINS, CREDITO_ICMS",
                   true, "CODNOTA =");
    return t;
}

// Sums the three counts table by table, so that work a side spreads over several connections is
// compared as one total.
Contagens somar(Motor& m, std::initializer_list<IAttachment*> anexos) {
    Contagens r;
    for (IAttachment* a : anexos)
        for (const auto& [tabela, x] : contagens(a, m.st))
            for (size_t k = 0; k < 3; ++k)
                r[tabela][k] += x[k];
    return r;
}

Tempos alternar(int pares, const std::function<void()>& preparar, const std::function<void()>& programa,
                const std::function<void()>& referencia, const Lados* lados) {
    Tempos r;
    struct Medida {
        double relogio = 0, cpu = 0;
    };
    auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
    };
    Contagens escritas[2];  // the program's and the reference's rows of the pair
    auto medir = [&](const std::function<void()>& lado) {
        // The side is told by the address of the argument, so medir has to be given programa or
        // referencia themselves; a copy would be counted as the reference.
        const int qual = &lado == &programa ? 0 : 1;
        Contagens antes;
        if (lados)
            antes = qual == 0 ? lados->programa() : lados->referencia();
        const double c0 = cpu();
        const auto t0 = Relogio::now();
        lado();
        // The members are evaluated in order, the clock before the processor time, and c0 was read
        // before t0, so the processor interval encloses the clock interval.
        const Medida feita{ms(t0, Relogio::now()), cpu() - c0};
        if (lados)
            escritas[qual] = diferenca(qual == 0 ? lados->programa() : lados->referencia(), antes);
        return feita;
    };
    // Pairs -2 and -1 are the warm-up: they run and have their counts compared, but their times
    // are dropped. With pares = 3 the program goes first in pairs 0 and 2 and second in pair 1.
    for (int par = -2; par < pares; ++par) {
        preparar();
        Medida a, b;
        if (par % 2 == 0) {
            a = medir(programa);
            b = medir(referencia);
        } else {
            b = medir(referencia);
            a = medir(programa);
        }
        if (lados && r.iguais && escritas[0] != escritas[1]) {
            r.iguais = false;
            r.diferenca = "program:\n" + lados->descrever(escritas[0]) + "reference:\n" + lados->descrever(escritas[1]);
        }
        if (par >= 0) {
            r.programa.push_back(a.relogio);
            r.referencia.push_back(b.relogio);
            r.cpuPrograma.push_back(a.cpu);
            r.cpuReferencia.push_back(b.cpu);
        }
    }
    return r;
}

// Sorts its own copy, and v must not be empty. An even count averages the two middle values: 1, 2,
// 3, 4 gives 2.5.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ms(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace bench
