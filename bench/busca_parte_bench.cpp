// "PARTE" (contains) searches among 1,000,000 clients and 200,000 products,
// through the kept pieces of the names, each loading the first block of rows
// the grid shows. The raw reference reads the same rows (by their codes, in
// the same order) straight through the engine's interface, alternated with
// the search run by run; medians are printed with the ratio. The walk over
// every name the searches made before the pieces is timed once per text
// (OMBRISA_BUSCA_SEM_VARREDURA leaves it out). Last, inserting names with the
// triggers that keep the pieces against the same inserts without them.
//
// Filling the database takes minutes; with OMBRISA_BANCO_BUSCA naming a file
// the filled database is kept there and used again by later runs.
#include "motor_direto.h"

#include "cadastros/localizar.h"
#include "core/busca_parte.h"
#include "core/localizar.h"
#include "db/motor.h"
#include "produtos/localizar_produto.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

// OMBRISA_BUSCA_CLIENTES and OMBRISA_BUSCA_PRODUTOS give other counts.
int quantos(const char* variavel, int padrao) {
    const int n = qEnvironmentVariableIntValue(variavel);
    return n > 0 ? n : padrao;
}
const int kClientes = quantos("OMBRISA_BUSCA_CLIENTES", 1000000);
const int kProdutos = quantos("OMBRISA_BUSCA_PRODUTOS", 200000);

void povoar(db::Conexao& c) {
    // 20 first names (some with accents) and 17 surnames with the row number;
    // a rare name every 100,003 rows
    c.executar(QStringLiteral(
                   "execute block as declare i integer = 0; begin "
                   "while (i < %1) do begin "
                   "insert into c000007 (CODIGO, NOME, CIDADE) values (lpad(:i, 6, '0'), "
                   "iif(mod(:i, 100003) = 7, 'QUÉZIA ZULMIRA ' || :i, "
                   "decode(mod(:i, 20), 0, 'ANA', 1, 'JOSÉ', 2, 'MARIA', 3, 'JOÃO', 4, 'ANTÔNIO', 5, 'FRANCISCA', "
                   "6, 'CARLOS', 7, 'PAULO', 8, 'PEDRO', 9, 'LUCAS', 10, 'LUIZ', 11, 'MÁRCIO', 12, 'LUÍS', "
                   "13, 'GABRIEL', 14, 'RAFAEL', 15, 'DANIEL', 16, 'CONCEIÇÃO', 17, 'BRUNO', 18, 'EDUARDO', 'FELIPE') "
                   "|| ' ' || decode(mod(:i / 20, 17), 0, 'SILVA', 1, 'SANTOS', 2, 'OLIVEIRA', 3, 'SOUZA', 4, "
                   "'RODRIGUES', 5, 'FERREIRA', 6, 'ALVES', 7, 'PEREIRA', 8, 'LIMA', 9, 'GOMES', 10, 'COSTA', "
                   "11, 'RIBEIRO', 12, 'MARTINS', 13, 'CARVALHO', 14, 'ALMEIDA', 15, 'LOPES', 'ARAÚJO') || ' ' || :i), "
                   "'SANTOS'); i = i + 1; end end")
                   .arg(kClientes));
    c.confirmar();
    c.executar(QStringLiteral(
                   "execute block as declare i integer = 0; begin "
                   "while (i < %1) do begin "
                   "insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOVENDA, SITUACAO, ESTOQUE) values "
                   "(lpad(mod(:i + 1, 1000000), 6, '0'), "
                   "iif(mod(:i, 50021) = 11, 'FEIJÃO CARIOCA 1KG ' || :i, "
                   "decode(mod(:i, 25), 0, 'PARAFUSO', 1, 'PORCA', 2, 'ARRUELA', 3, 'BROCA', 4, 'CHAVE', 5, 'ALICATE', "
                   "6, 'MARTELO', 7, 'SERROTE', 8, 'TRENA', 9, 'NÍVEL', 10, 'LIXA', 11, 'TINTA', 12, 'PINCEL', "
                   "13, 'ROLO', 14, 'COLA', 15, 'FITA', 16, 'CABO', 17, 'TOMADA', 18, 'DISJUNTOR', 19, 'LÂMPADA', "
                   "20, 'CANO', 21, 'JOELHO', 22, 'REGISTRO', 23, 'TORNEIRA', 'VÁLVULA') || ' ' || "
                   "decode(mod(:i / 25, 16), 0, 'AÇO', 1, 'INOX', 2, 'LATÃO', 3, 'COBRE', 4, 'PVC', 5, 'MADEIRA', "
                   "6, 'ZINCO', 7, 'FERRO', 8, 'BRONZE', 9, 'ALUMÍNIO', 10, 'NYLON', 11, 'BORRACHA', 12, 'VIDRO', "
                   "13, 'CERÂMICA', 14, 'CROMADO', 'GALVANIZADO') || ' ' || :i), "
                   "'789' || lpad(:i, 10, '0'), 'UN', 10, 0, 0); "
                   "i = i + 1; end end")
                   .arg(kProdutos));
    c.confirmar();
}

// The database's cache in pages (0: the engine's default), forced writes
// off; set through an attachment of the owner with no other one open.
void definirCache(const db::Parametros& p, int paginas) {
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();
    IAttachment* att = bench::anexarDireto(master, provedor, st, p, 0, paginas);
    att->detach(&st);
    provedor->release();
    st.dispose();
}

struct Banco {
    std::unique_ptr<teste::BancoTeste> temporario;
    db::Parametros parametros;
    db::Conexao conexao{db::Modo::Explicito};
    Banco() {
        const QString guardado = qEnvironmentVariable("OMBRISA_BANCO_BUSCA");
        if (guardado.isEmpty()) {
            temporario = std::make_unique<teste::BancoTeste>();
            parametros = temporario->parametros();
        } else {
            parametros.arquivo = guardado;
        }
        const bool novo = !QFile::exists(parametros.arquivo);
        if (novo && !QFile::copy(teste::garantirModelo(), parametros.arquivo))
            throw std::runtime_error("cannot copy the template database");
        QFile::setPermissions(parametros.arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const bool encher = novo || temporario;
        // the filling runs with a cache of its own size and no forced writes;
        // the searches are timed with the engine's default cache
        if (encher)
            definirCache(parametros, 20000);
        conexao.abrir(parametros);
        if (encher) {
            // rows written as by a version before the pieces, whose pieces
            // the start then makes, as on a database in the field
            core::DescartarBuscaParte(conexao);
            povoar(conexao);
            const auto a = std::chrono::steady_clock::now();
            core::GarantirBuscaParte(conexao);
            std::printf("pedaços de %d clientes e %d produtos feitos em %.0f s\n", kClientes, kProdutos,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
            conexao.fechar();
            definirCache(parametros, 0);
            conexao.abrir(parametros);
        } else {
            // a database kept by an earlier version gets what the start adds
            const auto a = std::chrono::steady_clock::now();
            if (core::GarantirBuscaParte(conexao))
                std::printf("pedaços completados em %.0f s\n",
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
        }
    }
};

Banco& banco() {
    static Banco b;
    return b;
}

// The reference: one statement with no parameters prepared on an attachment
// of its own, every row fetched.
class Direto {
public:
    explicit Direto(const db::Parametros& p)
        : master_(fb_get_master_interface()), st_(master_->getStatus()), prov_(master_->getDispatcher()) {
        att_ = bench::anexarDireto(master_, prov_, st_, p);
        tra_ = att_->startTransaction(&st_, 0, nullptr);
    }
    ~Direto() {
        if (stmt_)
            stmt_->free(&st_);
        tra_->commit(&st_);
        att_->detach(&st_);
        prov_->release();
        st_.dispose();
    }
    void preparar(const QString& sql) {
        if (stmt_)
            stmt_->free(&st_);
        const std::string s = sql.toStdString();
        stmt_ = att_->prepare(&st_, tra_, 0, s.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* saida = stmt_->getOutputMetadata(&st_);
        buf_.assign(saida->getMessageLength(&st_), 0);
        saida->release();
    }
    int ler() {
        IResultSet* rs = stmt_->openCursor(&st_, tra_, nullptr, nullptr, nullptr, 0);
        int n = 0;
        while (rs->fetchNext(&st_, buf_.data()) == IStatus::RESULT_OK)
            ++n;
        rs->close(&st_);
        return n;
    }

private:
    IMaster* master_;
    ThrowStatusWrapper st_;
    IProvider* prov_;
    IAttachment* att_ = nullptr;
    ITransaction* tra_ = nullptr;
    IStatement* stmt_ = nullptr;
    std::vector<unsigned char> buf_;
};

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double ms(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The reference statement: the columns the grid shows, of the rows the
// search showed, in its order. The code as a second key keeps the engine from
// walking the whole name index for the order (which it takes when the order
// is the index's expression alone): the rows are read by code and sorted.
QString lerOsMesmos(const QString& selecao, const QString& codigo, const db::ModeloTabela& m, const QString& ordem) {
    QStringList codigos{QStringLiteral("''")};
    for (int i = 0; i < m.rowCount(); ++i)
        codigos << QLatin1Char('\'') + m.valor(i, QStringLiteral("CODIGO")).toString() + QLatin1Char('\'');
    return selecao + QStringLiteral(" where ") + codigo + QStringLiteral(" in (") + codigos.join(QLatin1Char(',')) +
           QStringLiteral(") order by ") + ordem + QStringLiteral(", ") + codigo;
}

QString colunasCliente() {
    QStringList c;
    for (const core::ColunaLista& col : cadastros::buscaCliente().lista.colunas)
        c << col.campo;
    return QStringLiteral("select ") + c.join(QStringLiteral(", ")) + QStringLiteral(" from c000007");
}

QStringList codigos(const db::ModeloTabela& m) {
    QStringList r;
    for (int i = 0; i < m.rowCount(); ++i)
        r << m.valor(i, QStringLiteral("CODIGO")).toString();
    return r;
}

// `mesmaOrdem`: the walk orders as the search does, so their first blocks
// must be the same rows in the same order; a difference fails the run.
template <class Pesquisa>
void Alternado(benchmark::State& state, const QString& rotulo, Pesquisa pesquisa, const QString& selecao,
               const QString& codigo, const QString& ordem, const std::function<void(db::ModeloTabela&)>& varredura,
               bool mesmaOrdem) {
    Banco& b = banco();
    db::ModeloTabela m;
    pesquisa(b.conexao, m);
    // OMBRISA_BUSCA_CODIGOS names a file that gets each search's first block,
    // to compare the rows of two versions of the program
    if (const QString arquivo = qEnvironmentVariable("OMBRISA_BUSCA_CODIGOS"); !arquivo.isEmpty()) {
        QFile f(arquivo);
        if (f.open(QIODevice::Append | QIODevice::Text))
            f.write((rotulo + QStringLiteral(": ") +
                     codigos(m).mid(0, core::kLinhasPorBloco).join(QLatin1Char(' ')) + QLatin1Char('\n'))
                        .toUtf8());
    }
    Direto direto(b.parametros);
    direto.preparar(lerOsMesmos(selecao, codigo, m, ordem));
    std::vector<double> busca, referencia;
    for (auto _ : state) {
        const auto t0 = Relogio::now();
        pesquisa(b.conexao, m);
        const auto t1 = Relogio::now();
        benchmark::DoNotOptimize(direto.ler());
        const auto t2 = Relogio::now();
        busca.push_back(ms(t0, t1));
        referencia.push_back(ms(t1, t2));
    }
    const double mb = mediana(busca), mr = mediana(referencia);
    state.counters["linhas"] = m.rowCount();
    state.counters["busca_ms"] = mb;
    state.counters["direto_ms"] = mr;
    state.counters["razao"] = mr > 0 ? mb / mr : 0;
    // the walk of a rare text among a million names takes a minute on a
    // loaded machine: OMBRISA_BUSCA_SEM_VARREDURA leaves it out
    if (qEnvironmentVariableIsSet("OMBRISA_BUSCA_SEM_VARREDURA"))
        return;
    const auto v0 = Relogio::now();
    db::ModeloTabela antes;
    varredura(antes);
    const auto v1 = Relogio::now();
    if (mesmaOrdem && codigos(m).mid(0, core::kLinhasPorBloco) != codigos(antes).mid(0, core::kLinhasPorBloco))
        state.SkipWithError("the search's first block differs from the walk's");
    state.counters["varredura_ms"] = ms(v0, v1);
    state.counters["varredura_linhas"] = antes.rowCount();
}

void Cliente(benchmark::State& state, const char* texto) {
    const QString t = QString::fromUtf8(texto);
    const core::DefinicaoBusca& def = cadastros::buscaCliente();
    const QString nome = QStringLiteral("NOME");
    Alternado(
        state, QStringLiteral("cliente ") + t,
        [&](db::Conexao& c, db::ModeloTabela& m) { core::pesquisar(c, def, nome, core::Referencia::Parte, t, m); },
        colunasCliente(), QStringLiteral("CODIGO"), QStringLiteral("NOME collate UNICODE_CI_AI"),
        [&](db::ModeloTabela& m) {
            auto q = std::make_unique<db::Consulta>(banco().conexao,
                                                    core::instrucaoPesquisa(def, nome, core::Referencia::Parte));
            q->param(QStringLiteral("texto"), core::textoPesquisa(def, nome, t));
            m.carregarAosPoucos(std::move(q), core::kLinhasPorBloco);
        },
        true);
}

void Produto(benchmark::State& state, const char* texto) {
    const QString t = QString::fromUtf8(texto);
    Alternado(
        state, QStringLiteral("produto ") + t,
        [&](db::Conexao& c, db::ModeloTabela& m) {
            produtos::pesquisarProdutos(c, produtos::ModoProduto::Nome, core::Referencia::Parte, t,
                                        produtos::SituacaoProduto::Ativos, m);
        },
        QStringLiteral("select p.CODIGO, p.PRODUTO, p.CODBARRA, p.UNIDADE, p.PRECOVENDA, s.ESTOQUE_ATUAL, p.CODGRUPO, "
                       "p.CODSUBGRUPO, p.CODMARCA, p.CODFORNECEDOR, s.CODPRODUTO, s.CODFILIAL, s.ESTOQUE_INICIAL, "
                       "s.ENTRADAS, s.SAIDAS, s.ULTIMA_ENTRADA, s.ULTIMA_SAIDA, s.NOTA_FISCAL from c000025 p join "
                       "c000100 s on s.CODPRODUTO = p.CODIGO"),
        QStringLiteral("p.CODIGO"), QStringLiteral("p.PRODUTO collate UNICODE_CI_AI"),
        [&](db::ModeloTabela& m) {
            // the statement the lookup ran before the pieces
            auto q = std::make_unique<db::Consulta>(
                banco().conexao,
                QStringLiteral("select p.CODIGO from c000025 p join c000100 s on s.CODPRODUTO = p.CODIGO where "
                               "upper(p.PRODUTO) containing :T and coalesce(p.SITUACAO, 0) <> 1 "
                               "order by upper(p.PRODUTO)"));
            q->param(QStringLiteral("T"), t.toUpper());
            m.carregarAosPoucos(std::move(q), core::kLinhasPorBloco);
        },
        false);
}

// What keeping the pieces adds to writing a name: the same names inserted
// (and committed) with the triggers that keep them, and then with those
// triggers off, through one prepared statement of the engine's interface,
// pair by pair. The rows are deleted after each side, untimed.
class Insercao {
public:
    Insercao(const db::Parametros& p, const char* tabela, const char* coluna)
        : master_(fb_get_master_interface()), st_(master_->getStatus()), prov_(master_->getDispatcher()),
          tabela_(tabela), coluna_(coluna) {
        att_ = bench::anexarDireto(master_, prov_, st_, p);
    }
    ~Insercao() {
        gatilhos(true);
        att_->detach(&st_);
        prov_->release();
        st_.dispose();
    }
    // the kept tables' triggers on this table, by their names' ending
    void gatilhos(bool ativos) {
        for (const char* g : {"BUSCA_PEDACO", "BUSCA_PALAVRA", "BUSCA_LIMITE", "BUSCA_TRECHO"})
            executar(QStringLiteral("alter trigger %1_%2 %3")
                         .arg(QString::fromLatin1(tabela_).toUpper(), QLatin1String(g),
                              ativos ? QStringLiteral("active") : QStringLiteral("inactive")));
    }
    // `nomes` inserted in one transaction, under codes of a series of their
    // own (new codes, as a registration draws them, not the ones just
    // deleted); the elapsed milliseconds
    double inserir(const std::vector<std::string>& nomes, int serie) {
        ITransaction* t = att_->startTransaction(&st_, 0, nullptr);
        // prepared anew: a statement keeps the triggers it was prepared with
        const std::string sql = std::string("insert into ") + tabela_ + " (CODIGO, " + coluna_ + ") values (?, ?)";
        IStatement* s = att_->prepare(&st_, t, 0, sql.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = s->getInputMetadata(&st_);
        std::vector<unsigned char> buf(meta->getMessageLength(&st_), 0);
        const auto a = Relogio::now();
        for (size_t i = 0; i < nomes.size(); ++i) {
            char codigo[24];
            std::snprintf(codigo, sizeof codigo, "Z%c%c%03zu", 'A' + serie / 26 % 26, 'A' + serie % 26, i);
            escrever(meta, buf, 0, codigo);
            escrever(meta, buf, 1, nomes[i]);
            s->execute(&st_, t, meta, buf.data(), nullptr, nullptr);
        }
        t->commit(&st_);
        const auto b = Relogio::now();
        s->free(&st_);
        meta->release();
        if (QLatin1String(tabela_) == QLatin1String("c000025"))
            executar(QStringLiteral("delete from c000100 where CODPRODUTO starting with 'Z'"));
        executar(QStringLiteral("delete from %1 where CODIGO starting with 'Z'").arg(QLatin1String(tabela_)));
        return ms(a, b);
    }
    void executar(const QString& sql) {
        ITransaction* t = att_->startTransaction(&st_, 0, nullptr);
        att_->execute(&st_, t, 0, sql.toStdString().c_str(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        t->commit(&st_);
    }

private:
    void escrever(IMessageMetadata* meta, std::vector<unsigned char>& buf, unsigned campo, const std::string& v) {
        unsigned char* p = buf.data() + meta->getOffset(&st_, campo);
        const auto n = static_cast<unsigned short>(std::min<size_t>(v.size(), meta->getLength(&st_, campo)));
        std::memcpy(p, &n, sizeof n);
        std::memcpy(p + sizeof n, v.data(), n);
        *reinterpret_cast<short*>(buf.data() + meta->getNullOffset(&st_, campo)) = 0;
    }

    IMaster* master_;
    ThrowStatusWrapper st_;
    IProvider* prov_;
    IAttachment* att_ = nullptr;
    const char* tabela_;
    const char* coluna_;
};

void Insere(benchmark::State& state, const char* tabela, const char* coluna) {
    Banco& b = banco();
    // names like the ones searched, a few with accents
    std::vector<std::string> nomes;
    for (int i = 0; i < 200; ++i)
        nomes.push_back(QStringLiteral("%1 %2 %3")
                            .arg(i % 3 ? QStringLiteral("JOSÉ") : QStringLiteral("MARIA"),
                                 i % 2 ? QStringLiteral("CONCEIÇÃO") : QStringLiteral("OLIVEIRA"))
                            .arg(123457 * (i + 1) % 1000000)
                            .toStdString());
    Insercao ins(b.parametros, tabela, coluna);
    std::vector<double> com, sem;
    int serie = 0;
    for (auto _ : state) {
        com.push_back(ins.inserir(nomes, serie++));
        ins.gatilhos(false);
        sem.push_back(ins.inserir(nomes, serie++));
        ins.gatilhos(true);
    }
    const double mc = mediana(com) * 1000 / nomes.size(), msem = mediana(sem) * 1000 / nomes.size();
    state.counters["com_indice_us_nome"] = mc;
    state.counters["sem_indice_us_nome"] = msem;
    state.counters["razao"] = msem > 0 ? mc / msem : 0;
}

constexpr int kVezes = 15;

// a rare name, numbers few or some thousand names hold, common words in a
// rare order (with and without the start of a word), a common word, a text no
// name holds, short texts; then the cost of keeping the pieces on inserts
BENCHMARK_CAPTURE(Cliente, raro, "quezia")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Cliente, numero, "48213")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Cliente, palavras_comuns, "ANA SOUZA 99")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Cliente, palavras_comuns_2, "JOSÉ ALVES 12")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Cliente, meio_de_palavras, "NA SOUZA 99")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Cliente, numero_4, "4821")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Cliente, numero_3, "482")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Cliente, numero_2, "48")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Cliente, palavra_e_numero, "SILVA 4")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Cliente, fim_e_numero, "A 9")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Cliente, comum, "SILVA")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Cliente, ausente, "XYZW")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Cliente, curto_raro, "QU")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Cliente, curto_comum, "A")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Cliente, curto_ausente, "Q7")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Produto, raro, "feijao")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Produto, palavras_comuns, "COLA LATAO 19")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Produto, numero, "4821")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Produto, numero_3, "482")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Produto, numero_2, "48")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Produto, comum, "INOX")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Produto, comum_e_numero, "INOX 1")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Produto, ausente, "XYZW")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Insere, cliente, "c000007", "NOME")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Insere, produto, "c000025", "PRODUTO")->Iterations(kVezes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
