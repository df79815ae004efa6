// Saving a new output invoice of 100 items, three duplicates (receivables
// created) and a breakdown with a cash down payment, against the raw reference:
// the rows one save wrote (header, items, movements, receivables, "/00",
// duplicates, breakdown), read back once in the engine's own message layout
// and written again through Firebird's own interface with statements prepared
// once, after the same code draws (each block committed on a second
// attachment) and the same step of the store's invoice counter, in one
// transaction. The invoice's own code is drawn before either side's timing, as
// the screen draws it when a new invoice opens. Save and reference alternate
// pair by pair (the order swapped every pair); the medians and their ratio are
// printed, and the engine's own counts of the rows each side inserted, updated
// and deleted must agree. Then each side's last invoice is saved again (the
// items' complements changed), against the reference's own invoice written
// over itself: rows updated by key, receivables and duplicates replaced.
//
//   bench_gravacao_nota [pairs=30]
#include "copia_direta.h"
#include "db/interno.h"
#include "db/motor.h"
#include "fiscal/gravacao_nota.h"
#include "motor_direto.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using namespace Firebird;
using bench::Mensagem;
using bench::Motor;
using bench::Relogio;
using core::Moeda;

constexpr int kItens = 100;
// The invoices' codes and numbers far from the clients', products' and
// counters' codes, so that they are found in a row's text without mistaking
// another column.
constexpr int kPrimeiroCodigo = 700000, kPrimeiroNumero = 800000;
QString codigo6(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

fiscal::NotaSaida nova(db::Conexao& c, db::Conexao& e) {
    fiscal::NotaSaida n = fiscal::iniciarNotaSaida(c, e, QStringLiteral("000001"), QDate(2026, 3, 10));
    n.codcliente = QStringLiteral("000001");
    n.cfop = QStringLiteral("5102");
    n.natureza = QStringLiteral("venda");
    n.modelo = QStringLiteral("55");
    n.serie = QStringLiteral("1");
    n.operacao = QStringLiteral("P");
    n.gerarReceber = true;
    for (int p = 1; p <= kItens; ++p) {
        fiscal::ItemNota i;
        i.codProduto = codigo6(p);
        i.qtde = 1;
        i.unitario = Moeda::de(10);
        i.subtotal = i.total = i.unitario;
        i.unidade = QStringLiteral("UN");
        i.cfop = QStringLiteral("5102");
        i.cst = QStringLiteral("000");
        i.aliquotaIcms = 18;
        i.baseCalculo = i.total;
        i.valorIcms = Moeda::de(1.8);
        n.itens.push_back(i);
    }
    n.totalNota = Moeda::de(1000);
    fiscal::duplicatasIguais(n, 3);
    return n;
}

fiscal::GravacaoNota gravacao(qint64 mostrado) {
    fiscal::GravacaoNota g;
    g.numeroMostrado = mostrado;
    fiscal::PagamentoGravado p;
    p.valores.total = Moeda::de(1000);
    p.valores.dinheiro = Moeda::de(100);
    p.valores.crediario = Moeda::de(900);
    p.somaGravada = p.valores.total;
    g.pagamento = p;
    return g;
}

// One table's rows as the save wrote them, in the engine's message layout.
struct Tabela {
    Tabela(const char* n, const char* o, const char* c) : nome(n), onde(o), contador(c) {}
    std::string nome, onde;   // `onde` finds the captured invoice's rows; "?" stands for its code
    const char* contador;     // the counter CODIGO comes from, or none
    IMessageMetadata* meta = nullptr;
    IStatement* inserir = nullptr;
    std::vector<std::vector<unsigned char>> linhas;
    int codigo = -1;          // CODIGO's position
    std::vector<unsigned> textos;  // positions of the text columns
};

struct Referencia {
    Motor& m;
    IAttachment* a = nullptr;
    IAttachment* sorteio = nullptr;
    std::vector<Tabela> tabelas;
    std::string codigoLido, numeroLido;
    IStatement* sortear = nullptr;
    IStatement* numerar = nullptr;
    IStatement* marcarSaldo = nullptr;
    // As the program's connection, a transaction stands between writes and
    // the next write goes in it, so each side leaves the other's old record
    // versions alike.
    ITransaction* corrente = nullptr;

    Referencia(Motor& motor, const db::Parametros& p, const QString& codigo, const QString& numero)
        : m(motor), codigoLido(codigo.toStdString()), numeroLido(numero.toStdString()) {
        a = m.anexar(p);
        sorteio = m.anexar(p);
        tabelas = {{"c000061", "CODIGO = '?'", nullptr},
                   {"c000062", "CODNOTA = '?'", "000062"},
                   {"c000032", "CODNOTA = '?NF'", "000032"},
                   {"c000049", "CODVENDA = 'NF?'", nullptr},
                   {"c000117", "COD_NOTA = '?'", "000062"},
                   {"c000061_1", "CODNOTA = '?'", nullptr}};
        ITransaction* t = m.iniciar(a);
        for (Tabela& tb : tabelas)
            capturar(t, tb);
        numerar = a->prepare(&m.st, t, 0,
                             "update c000004 set NOTAFISCAL = cast(cast(NOTAFISCAL as bigint) + 1 as varchar(15)) "
                             "where CODIGO = '000001' returning old.NOTAFISCAL",
                             SQL_DIALECT_V6, 0);
        // the movements' stock noted and folded into the balances at the commit, as the program's postings do
        marcarSaldo = a->prepare(&m.st, t, 0,
                                 "execute block as begin "
                                 "rdb$set_context('USER_TRANSACTION', 'ESTOQUE_NA_CONFIRMACAO', 1); end",
                                 SQL_DIALECT_V6, 0);
        t->commit(&m.st);
        corrente = m.iniciar(a);
        ITransaction* ts = m.iniciar(sorteio);
        sortear = sorteio->prepare(&m.st, ts, 0,
                                   "update c000000 set SEQUENCIA = SEQUENCIA + ? where CODIGO = ? "
                                   "returning old.SEQUENCIA",
                                   SQL_DIALECT_V6, 0);
        ts->commit(&m.st);
    }
    ~Referencia() {
        try {
            for (Tabela& tb : tabelas) {
                tb.inserir->free(&m.st);
                tb.meta->release();
            }
            sortear->free(&m.st);
            numerar->free(&m.st);
            marcarSaldo->free(&m.st);
            corrente->commit(&m.st);
            a->detach(&m.st);
            sorteio->detach(&m.st);
        } catch (const FbException&) {
        }
    }

    void capturar(ITransaction* t, Tabela& tb) {
        std::string onde = tb.onde;
        onde.replace(onde.find('?'), 1, codigoLido);
        const std::string sql = "select * from " + tb.nome + " where " + onde;
        IStatement* s = a->prepare(&m.st, t, 0, sql.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        tb.meta = s->getOutputMetadata(&m.st);
        IResultSet* rs = s->openCursor(&m.st, t, nullptr, nullptr, tb.meta, 0);
        std::vector<unsigned char> buf(tb.meta->getMessageLength(&m.st));
        while (rs->fetchNext(&m.st, buf.data()) == IStatus::RESULT_OK)
            tb.linhas.push_back(buf);
        rs->close(&m.st);
        s->free(&m.st);
        std::string colunas, marcas;
        for (unsigned i = 0; i < tb.meta->getCount(&m.st); ++i) {
            const std::string nome = tb.meta->getField(&m.st, i);
            colunas += (i ? ", " : "") + nome;
            marcas += i ? ", ?" : "?";
            const unsigned tipo = tb.meta->getType(&m.st, i);
            if (nome == "CODIGO" && tb.contador)
                tb.codigo = int(i);
            else if (tipo == SQL_VARYING || tipo == SQL_TEXT)
                tb.textos.push_back(i);
        }
        if (tb.linhas.empty())
            throw std::runtime_error("the captured invoice has no rows in " + tb.nome);
        const std::string ins = "insert into " + tb.nome + " (" + colunas + ") values (" + marcas + ")";
        tb.inserir = a->prepare(&m.st, t, 0, ins.c_str(), SQL_DIALECT_V6, 0);
    }

    // Draws the invoice's own code, outside the timing.
    std::string codigoNovo() {
        char c[24];
        std::snprintf(c, sizeof c, "%06lld", sortearBloco("000061", 1));
        return c;
    }

    long long sortearBloco(const char* contador, int n) {
        Mensagem e(m, sortear->getInputMetadata(&m.st));
        Mensagem s(m, sortear->getOutputMetadata(&m.st));
        e.inteiro(0, n);
        e.texto(1, contador);
        ITransaction* t = m.iniciar(sorteio);
        sortear->execute(&m.st, t, e.meta, e.buf.data(), s.meta, s.buf.data());
        t->commit(&m.st);
        return std::max<long long>(s.inteiro(0), 1);
    }

    // The captured invoice's text found in a column is replaced by the new one's.
    static void trocar(unsigned char* dados, unsigned tamanho, const std::string& de, const std::string& para) {
        for (unsigned char* p = dados; p + de.size() <= dados + tamanho; ++p)
            if (std::memcmp(p, de.data(), de.size()) == 0)
                std::memcpy(p, para.data(), para.size());
    }

    void escrever(const std::string& codigo) {
        // the counters drawn once each, in blocks, as the save draws them
        std::map<std::string, long long> proximo;
        std::map<std::string, int> quantos;
        for (const Tabela& tb : tabelas)
            if (tb.contador)
                quantos[tb.contador] += int(tb.linhas.size());
        for (const auto& [contador, n] : quantos)
            proximo[contador] = sortearBloco(contador.c_str(), n);
        ITransaction* t = corrente;
        marcarSaldo->execute(&m.st, t, nullptr, nullptr, nullptr, nullptr);
        std::string numero;
        {
            IMessageMetadata* saida = numerar->getOutputMetadata(&m.st);
            std::vector<unsigned char> out(saida->getMessageLength(&m.st));
            numerar->execute(&m.st, t, nullptr, nullptr, saida, out.data());
            std::uint16_t n;
            std::memcpy(&n, out.data() + saida->getOffset(&m.st, 0), 2);
            const long long atual = std::stoll(std::string(
                reinterpret_cast<const char*>(out.data() + saida->getOffset(&m.st, 0) + 2), n));
            saida->release();
            char c[24];
            std::snprintf(c, sizeof c, "%06lld", atual);
            numero = c;
        }
        std::vector<unsigned char> linha;
        for (Tabela& tb : tabelas) {
            for (const std::vector<unsigned char>& original : tb.linhas) {
                linha = original;
                for (unsigned i : tb.textos) {
                    unsigned char* p = linha.data() + tb.meta->getOffset(&m.st, i);
                    unsigned tamanho = tb.meta->getLength(&m.st, i);
                    if (tb.meta->getType(&m.st, i) == SQL_VARYING) {
                        std::uint16_t n;
                        std::memcpy(&n, p, 2);
                        p += 2;
                        tamanho = n;
                    }
                    trocar(p, tamanho, codigoLido, codigo);
                    trocar(p, tamanho, numeroLido, numero);
                }
                if (tb.codigo >= 0) {
                    char c[24];
                    std::snprintf(c, sizeof c, "%06lld", proximo[tb.contador]++);
                    unsigned char* p = linha.data() + tb.meta->getOffset(&m.st, unsigned(tb.codigo));
                    const std::uint16_t n = 6;
                    std::memcpy(p, &n, 2);
                    std::memcpy(p + 2, c, 6);
                }
                tb.inserir->execute(&m.st, t, tb.meta, linha.data(), nullptr, nullptr);
            }
        }
        t->commit(&m.st);
        corrente = m.iniciar(a);
    }
};

// The raw side of a save of a stored invoice: the reference's own invoice
// written again over itself, through statements prepared once: the header,
// the items, the movements and the breakdown updated by key, the receivables
// and the duplicates deleted and inserted, as the save replaces them.
struct Regravacao {
    struct Passo {
        IStatement* s = nullptr;
        IMessageMetadata* meta = nullptr;
        std::vector<std::vector<unsigned char>> linhas;
        bool apagar = false;  // a delete by the invoice's code, run once before the rows' inserts
    };
    Motor& m;
    IAttachment* a;
    IStatement* marcarSaldo;
    ITransaction*& corrente;  // the standing transaction of the attachment
    std::vector<Passo> passos;

    Regravacao(Motor& motor, IAttachment* anexo, IStatement* marcar, ITransaction*& deSempre, const std::string& codigo)
        : m(motor), a(anexo), marcarSaldo(marcar), corrente(deSempre) {
        ITransaction* t = m.iniciar(a);
        const std::string nf = codigo + "NF", venda = "NF" + codigo;
        atualizar(t, "c000061", "CODIGO", "CODIGO = '" + codigo + "'");
        trocar(t, "c000049", "CODVENDA", venda);
        atualizar(t, "c000062", "CODIGO", "CODNOTA = '" + codigo + "'");
        atualizar(t, "c000032", "CODIGO", "CODNOTA = '" + nf + "'");
        trocar(t, "c000117", "COD_NOTA", codigo);
        atualizar(t, "c000061_1", "CODNOTA", "CODNOTA = '" + codigo + "'");
        t->commit(&m.st);
    }
    ~Regravacao() {
        try {
            for (Passo& p : passos) {
                p.s->free(&m.st);
                p.meta->release();
            }
        } catch (const FbException&) {
        }
    }

    // Reads `sql`'s rows in its message layout and prepares `comando` for them.
    Passo ler(ITransaction* t, const std::string& sql, const std::string& comando) {
        Passo p;
        IStatement* s = a->prepare(&m.st, t, 0, sql.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        p.meta = s->getOutputMetadata(&m.st);
        IResultSet* rs = s->openCursor(&m.st, t, nullptr, nullptr, p.meta, 0);
        std::vector<unsigned char> buf(p.meta->getMessageLength(&m.st));
        while (rs->fetchNext(&m.st, buf.data()) == IStatus::RESULT_OK)
            p.linhas.push_back(buf);
        rs->close(&m.st);
        s->free(&m.st);
        if (p.linhas.empty())
            throw std::runtime_error("the reference's invoice has no rows for: " + sql);
        p.s = a->prepare(&m.st, t, 0, comando.c_str(), SQL_DIALECT_V6, 0);
        return p;
    }

    std::vector<std::string> colunas(ITransaction* t, const std::string& tabela, const std::string& onde) {
        const std::string sql = "select first 1 * from " + tabela + " where " + onde;
        IStatement* s = a->prepare(&m.st, t, 0, sql.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = s->getOutputMetadata(&m.st);
        std::vector<std::string> r;
        for (unsigned i = 0; i < meta->getCount(&m.st); ++i)
            r.push_back(meta->getField(&m.st, i));
        meta->release();
        s->free(&m.st);
        return r;
    }

    // Every column set from the stored row, found by its key.
    void atualizar(ITransaction* t, const std::string& tabela, const std::string& chave, const std::string& onde) {
        std::string sets;
        for (const std::string& c : colunas(t, tabela, onde))
            if (c != chave)
                sets += (sets.empty() ? "" : ", ") + c + " = ?";
        std::string lista;
        for (const std::string& c : colunas(t, tabela, onde))
            if (c != chave)
                lista += (lista.empty() ? "" : ", ") + c;
        passos.push_back(ler(t, "select " + lista + ", " + chave + " from " + tabela + " where " + onde,
                             "update " + tabela + " set " + sets + " where " + chave + " = ?"));
    }

    // The invoice's rows deleted by its code, then inserted again.
    void trocar(ITransaction* t, const std::string& tabela, const std::string& coluna, const std::string& codigo) {
        Passo apagar;
        const std::string sql = "delete from " + tabela + " where " + coluna + " = ?";
        apagar.s = a->prepare(&m.st, t, 0, sql.c_str(), SQL_DIALECT_V6, 0);
        apagar.meta = apagar.s->getInputMetadata(&m.st);
        Mensagem chave(m, apagar.s->getInputMetadata(&m.st));
        chave.texto(0, codigo);
        apagar.linhas.push_back(chave.buf);
        apagar.apagar = true;
        const std::string onde = coluna + " = '" + codigo + "'";
        std::string lista, marcas;
        for (const std::string& c : colunas(t, tabela, onde)) {
            lista += (lista.empty() ? "" : ", ") + c;
            marcas += marcas.empty() ? "?" : ", ?";
        }
        Passo inserir = ler(t, "select " + lista + " from " + tabela + " where " + onde,
                            "insert into " + tabela + " (" + lista + ") values (" + marcas + ")");
        passos.push_back(std::move(apagar));
        passos.push_back(std::move(inserir));
    }

    void escrever() {
        ITransaction* t = corrente;
        marcarSaldo->execute(&m.st, t, nullptr, nullptr, nullptr, nullptr);
        for (Passo& p : passos)
            for (std::vector<unsigned char>& linha : p.linhas)
                p.s->execute(&m.st, t, p.meta, linha.data(), nullptr, nullptr);
        t->commit(&m.st);
        corrente = m.iniciar(a);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    try {
        teste::BancoTeste banco;
        bench::definirEscritaForcada(banco.parametros(), false);
        db::Conexao conexao{db::Modo::Explicito};
        db::Conexao econexao2{db::Modo::AutoCommit};
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        const auto executar = [&](const QString& sql) { db::Consulta(conexao, sql).executar(); };
        executar(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO) values ('000001', 'JOAO CLIENTE', 1)"));
        executar(QStringLiteral("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000001', 'NFE', '55')"));
        executar(QStringLiteral("update c000004 set NOTAFISCAL = '%1' where CODIGO = '000001'").arg(kPrimeiroNumero));
        executar(QStringLiteral("update or insert into c000000 (CODIGO, TABELA, SEQUENCIA) values ('000061', "
                                "'Criado Automaticamente', %1) matching (CODIGO)")
                     .arg(kPrimeiroCodigo));
        for (int p = 1; p <= kItens; ++p)
            executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO) values ('%1', "
                                    "'PRODUTO %1', 'UN', 0)")
                         .arg(codigo6(p)));
        conexao.confirmar();
        qint64 mostrado = kPrimeiroNumero;
        fiscal::NotaSaida primeira = nova(conexao, econexao2);
        fiscal::gravarNotaSaida(conexao, econexao2, primeira, gravacao(mostrado++));

        Motor motor;
        Referencia ref(motor, banco.parametros(), primeira.codigo, primeira.numero);
        IAttachment* programa[] = {conexao.impl().att, econexao2.impl().att};
        IAttachment* referencia[] = {ref.a, ref.sorteio};
        const auto contar = [&](IAttachment* const (&lado)[2]) {
            bench::Contagens c = bench::contagens(lado[0], motor.st);
            for (const auto& [tabela, x] : bench::contagens(lado[1], motor.st))
                for (size_t k = 0; k < 3; ++k)
                    c[tabela][k] += x[k];
            return c;
        };
        bool iguais = true;
        // Pairs of `programa` and `referencia` after two of warm-up, each side's
        // time and the rows it wrote; the medians and their ratio printed.
        const auto medirPares = [&](const char* titulo, const std::function<void()>& preparar,
                                    const std::function<void()>& doPrograma,
                                    const std::function<void()>& daReferencia) {
            std::vector<double> tSalvar, tRef;
            const auto lado = [&](IAttachment* const (&anexos)[2], const std::function<void()>& f) {
                const bench::Contagens antes = contar(anexos);
                const auto t0 = Relogio::now();
                f();
                const double t = bench::ms(t0, Relogio::now());
                return std::make_pair(t, bench::diferenca(contar(anexos), antes));
            };
            for (int k = -2; k < pares; ++k) {
                preparar();
                std::pair<double, bench::Contagens> s, r;
                if (k % 2) {
                    r = lado(referencia, daReferencia);
                    s = lado(programa, doPrograma);
                } else {
                    s = lado(programa, doPrograma);
                    r = lado(referencia, daReferencia);
                }
                if (s.second != r.second && iguais) {
                    iguais = false;
                    std::fprintf(stderr, "%s: the sides wrote different rows\nsave:\n%s reference:\n%s", titulo,
                                 bench::descrever(ref.a, motor.st, s.second).c_str(),
                                 bench::descrever(ref.a, motor.st, r.second).c_str());
                }
                if (k >= 0) {
                    tSalvar.push_back(s.first);
                    tRef.push_back(r.first);
                }
            }
            const double ms = bench::mediana(tSalvar), mr = bench::mediana(tRef);
            std::printf("%s of %d items, 3 duplicates and a breakdown, %d pairs\n", titulo, kItens, pares);
            std::printf("  save        median %8.2f ms\n  reference   median %8.2f ms\n  ratio %.2f (goal <= 1.50)\n",
                        ms, mr, mr > 0 ? ms / mr : 0.0);
        };

        fiscal::NotaSaida n;
        std::string codigoRef;
        medirPares(
            "new output invoice",
            [&] {
                // the invoice's own code, drawn on each side before its timing
                n = nova(conexao, econexao2);
                conexao.desfazer();
                codigoRef = ref.codigoNovo();
            },
            [&] { fiscal::gravarNotaSaida(conexao, econexao2, n, gravacao(mostrado++)); },
            [&] {
                ref.escrever(codigoRef);
                ++mostrado;
            });

        // The last invoice of each side saved again, its items' complements changed.
        Regravacao regravacao(motor, ref.a, ref.marcarSaldo, ref.corrente, codigoRef);
        int vez = 0;
        medirPares(
            "stored output invoice saved again",
            [&] {
                ++vez;
                for (fiscal::ItemNota& i : n.itens)
                    i.complemento = QStringLiteral("VEZ %1").arg(vez);
            },
            [&] {
                fiscal::GravacaoNota g = gravacao(0);
                g.nova = false;
                fiscal::gravarNotaSaida(conexao, econexao2, n, g);
            },
            [&] { regravacao.escrever(); });
        if (!iguais)
            return 1;
    } catch (const FbException& e) {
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
