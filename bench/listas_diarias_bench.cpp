// The lists a shop opens every day, over a history of 10,000, 100,000 and
// 1,000,000 rows in each table (OMBRISA_LISTAS_TAMANHOS="10000,100000" gives
// other sizes), the rows shown the same at every size:
//  - the pre-sale list every desk re-reads: 200 open pre-sales among the
//    point of sale's quotes (TIPO 9), which make the history;
//  - the service orders' first screenful as the manager opens it (open
//    orders, the whole period): the 300 newest open among closed ones;
//  - a quote found by its number;
//  - the quote lookup's opening: the first block of every quote in code
//    order (the client drop-down is read only when the search by client is
//    chosen).
// Each against the raw reference: the same rows, found by their codes, read
// straight through the engine's interface with one statement prepared once
// and a transaction per read. The two alternate pair by pair (the order
// swapped every pair); the medians, their ratio, and the growth from the
// smallest size are printed. The rows shown must be the same on both sides,
// or the run fails.
//
// Filling a million rows takes minutes: with OMBRISA_BANCO_LISTAS naming a
// folder, each size's database is kept there (listas_<size>.fdb) and used
// again by later runs.
//
//   bench_listas_diarias [pairs=30]
#include "core/estrutura.h"
#include "db/modelo_tabela.h"
#include "db/motor.h"
#include "motor_direto.h"
#include "vendas/localizar_orcamento.h"
#include "os/ordem_servico.h"
#include "prevenda/prevenda.h"
#include "support/banco_teste.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

constexpr int kPrevendasAbertas = 200;
constexpr int kOrdensAbertas = 300;
constexpr int kBloco = 100;
constexpr int kClientes = 500;

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double ms(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// `n` rows in each table; codes "000000" up, so a million fits six digits.
// The open pre-sales and orders are the newest codes.
QStringList preenchimento(int n) {
    return {
        QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                       "insert into c000007 (CODIGO, NOME) values (lpad(:i, 6, '0'), 'CLIENTE ' || :i); "
                       "i = i + 1; end end")
            .arg(kClientes),
        QStringLiteral("insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values ('000001', 'ANA', 1, 1)"),
        QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                       "insert into c000074 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, TIPO, SUBTOTAL, TOTAL, "
                       "MEIO_DINHEIRO) values (lpad(:i, 6, '0'), dateadd(mod(:i, 3000) day to timestamp "
                       "'2018-01-01 08:00'), lpad(mod(:i, %2) + 1, 6, '0'), '000001', iif(:i >= %1 - %3, 1, 9), "
                       "mod(:i, 977) + 0.5, mod(:i, 977) + 0.5, mod(:i, 977) + 0.5); i = i + 1; end end")
            .arg(n)
            .arg(kClientes)
            .arg(kPrevendasAbertas),
        QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                       "insert into c000051 (CODIGO, DATA, CODCLIENTE, SITUACAO, ST, TOTAL, SERIAL, "
                       "NUMERO_CUPOM_FISCAL) values (lpad(:i, 6, '0'), dateadd(mod(:i, 3000) day to date "
                       "'2018-01-01'), lpad(mod(:i, %2) + 1, 6, '0'), iif(:i >= %1 - %3, "
                       "'ABERTA - Aguardando Confirmação', 'FECHADA'), iif(:i >= %1 - %3, 2, 4), mod(:i, 977) + 0.5, "
                       "'SN' || :i, 0); i = i + 1; end end")
            .arg(n)
            .arg(kClientes)
            .arg(kOrdensAbertas),
        QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                       "insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, TOTAL) values (lpad(:i, 6, '0'), "
                       "dateadd(mod(:i, 3000) day to date '2018-01-01'), lpad(mod(:i, %2) + 1, 6, '0'), '000001', "
                       "mod(:i, 977) + 0.5); i = i + 1; end end")
            .arg(n)
            .arg(kClientes),
    };
}

// A database of `n` rows per table: kept in OMBRISA_BANCO_LISTAS when set.
struct Banco {
    std::unique_ptr<teste::BancoTeste> temporario;
    db::Parametros parametros;

    explicit Banco(int n) {
        const QString pasta = qEnvironmentVariable("OMBRISA_BANCO_LISTAS");
        if (pasta.isEmpty()) {
            temporario = std::make_unique<teste::BancoTeste>();
            parametros = temporario->parametros();
        } else {
            QDir().mkpath(pasta);
            parametros.arquivo = pasta + QStringLiteral("/listas_%1.fdb").arg(n);
        }
        const bool novo = temporario || !QFile::exists(parametros.arquivo);
        if (!temporario && novo && !QFile::copy(teste::garantirModelo(), parametros.arquivo))
            throw std::runtime_error("cannot copy the template database");
        QFile::setPermissions(parametros.arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!novo) {
            // what the start adds to a database kept by an earlier version
            db::Conexao c{db::Modo::Explicito};
            c.abrir(parametros);
            const QStringList criados = core::GarantirIndices(c);
            if (!criados.isEmpty())
                std::printf("índices criados: %s\n", qPrintable(criados.join(QStringLiteral(", "))));
            return;
        }
        const auto a = Relogio::now();
        bench::definirEscritaForcada(parametros, false);
        db::Conexao c{db::Modo::Explicito};
        c.abrir(parametros);
        for (const QString& sql : preenchimento(n)) {
            c.executar(sql);
            c.confirmar();
        }
        // what the start adds to a template made by an earlier version, and
        // fresh index statistics, as a live database gets them when its
        // indexes are made or it is restored
        core::GarantirIndices(c);
        QStringList indices;
        {
            db::Consulta q(c, QStringLiteral("select trim(rdb$index_name) from rdb$indices where rdb$relation_name "
                                             "in ('C000074', 'C000051', 'C000056', 'C000007')"));
            while (q.proxima())
                indices << q.valor(0).toString();
        }
        for (const QString& i : indices) {
            c.executar(QStringLiteral("set statistics index ") + i);
            c.confirmar();
        }
        c.fechar();
        std::printf("banco de %d linhas por tabela feito em %.0f s\n", n,
                    std::chrono::duration<double>(Relogio::now() - a).count());
    }
};

// The reference's side: its own attachment, each statement prepared once.
class Direto {
public:
    explicit Direto(const db::Parametros& p)
        : master_(fb_get_master_interface()), st_(master_->getStatus()), prov_(master_->getDispatcher()) {
        att_ = bench::anexarDireto(master_, prov_, st_, p);
    }
    ~Direto() {
        for (auto& [sql, s] : preparadas_)
            s->free(&st_);
        att_->detach(&st_);
        prov_->release();
        st_.dispose();
    }
    // The rows of `sql` (prepared the first time), every column fetched; the
    // first column of each as text.
    QStringList ler(const std::string& sql) {
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait};
        ITransaction* t = att_->startTransaction(&st_, sizeof tpb, tpb);
        IStatement*& s = preparadas_[sql];
        if (!s)
            s = att_->prepare(&st_, t, 0, sql.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = s->getOutputMetadata(&st_);
        std::vector<unsigned char> buf(meta->getMessageLength(&st_));
        IResultSet* rs = s->openCursor(&st_, t, nullptr, nullptr, meta, 0);
        QStringList primeiros;
        const unsigned desloc = meta->getOffset(&st_, 0);
        while (rs->fetchNext(&st_, buf.data()) == IStatus::RESULT_OK) {
            // a VARCHAR: its length, then its bytes
            unsigned short n = 0;
            std::memcpy(&n, buf.data() + desloc, sizeof n);
            primeiros << QString::fromUtf8(reinterpret_cast<const char*>(buf.data() + desloc + sizeof n), n);
        }
        rs->close(&st_);
        meta->release();
        t->commit(&st_);
        return primeiros;
    }

private:
    IMaster* master_;
    ThrowStatusWrapper st_;
    IProvider* prov_;
    IAttachment* att_ = nullptr;
    std::map<std::string, IStatement*> preparadas_;
};

std::string emCodigos(const QStringList& codigos) {
    QStringList l{QStringLiteral("''")};
    for (const QString& c : codigos)
        l << QLatin1Char('\'') + c + QLatin1Char('\'');
    return l.join(QLatin1Char(',')).toStdString();
}

struct Medida {
    double programa = 0, referencia = 0;
    int linhas = 0;
    bool iguais = true;
};

// `programa` returns the codes it shows; `referencia` is the statement that
// reads the same rows by those codes. Alternated pair by pair.
Medida medir(int pares, Direto& direto, const std::function<QStringList()>& programa,
             const std::function<std::string(const QStringList&)>& referencia) {
    const QStringList mostrados = programa();
    const std::string sql = referencia(mostrados);
    Medida m;
    m.linhas = int(mostrados.size());
    QStringList lidos = direto.ler(sql);
    lidos.sort();
    QStringList esperados = mostrados;
    esperados.sort();
    m.iguais = lidos == esperados;
    std::vector<double> p, r;
    for (int k = 0; k < pares; ++k)
        for (int lado = 0; lado < 2; ++lado) {
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            const auto a = Relogio::now();
            if (doPrograma)
                programa();
            else
                direto.ler(sql);
            (doPrograma ? p : r).push_back(ms(a, Relogio::now()));
        }
    m.programa = mediana(p);
    m.referencia = mediana(r);
    return m;
}

const char* const kPrevendaCru =
    "select p.CODIGO, p.DATA, p.CODCLIENTE, p.CODVENDEDOR, p.OBS, p.RETIRADO, p.MEIO_DINHEIRO, p.MEIO_CHEQUEAV, "
    "p.MEIO_CHEQUEAP, p.MEIO_CARTAOCRED, p.MEIO_CARTAODEB, p.MEIO_CREDIARIO, p.MEIO_CONVENIO, p.SUBTOTAL, "
    "p.DESCONTO, p.ACRESCIMO, p.TOTAL, c.NOME as CLIENTE, v.NOME as VENDEDOR from c000074 p "
    "left join c000007 c on c.CODIGO = p.CODCLIENTE left join c000008 v on v.CODIGO = p.CODVENDEDOR "
    "where p.CODIGO in (";
const char* const kOrdemCru =
    "select o.CODIGO, o.ST, o.NUMERO_CUPOM_FISCAL, o.DATA, o.CONCLUSAO_DATA, c.NOME, o.TOTAL, o.SERIAL, o.SITUACAO, "
    "o.CODCLIENTE from c000051 o left join c000007 c on c.CODIGO = o.CODCLIENTE where o.CODIGO in (";
const char* const kOrcamentoCru =
    "select o.CODIGO, o.DATA, o.TOTAL, c.NOME from c000056 o left join c000007 c on c.CODIGO = o.CODCLIENTE "
    "where o.CODIGO in (";

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    QList<int> tamanhos;
    for (const QString& t : qEnvironmentVariable("OMBRISA_LISTAS_TAMANHOS", QStringLiteral("10000,100000,1000000"))
                                .split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (t.toInt() > kOrdensAbertas && t.toInt() <= 1000000)
            tamanhos << t.toInt();

    // per list, its medians at each size
    std::map<std::string, std::vector<std::pair<int, Medida>>> medidas;
    bool falhou = false;
    for (int n : tamanhos) {
        Banco banco(n);
        db::Conexao conexao{db::Modo::Explicito};
        conexao.abrir(banco.parametros);
        Direto direto(banco.parametros);
        auto anotar = [&](const char* lista, const Medida& m) {
            std::printf("%-34s %8d linhas: %4d mostradas, programa %8.2f ms, referência %8.2f ms, razão %5.2f%s\n",
                        lista, n, m.linhas, m.programa, m.referencia, m.referencia > 0 ? m.programa / m.referencia : 0,
                        m.iguais ? "" : "  LINHAS DIFERENTES");
            std::fflush(stdout);
            falhou = falhou || !m.iguais;
            medidas[lista].push_back({n, m});
        };

        anotar("lista de pré-vendas", medir(
                                          pares, direto,
                                          [&] {
                                              QStringList r;
                                              for (const prevenda::Prevenda& p : prevenda::listarPrevendas(conexao))
                                                  r << p.CODIGO;
                                              return r;
                                          },
                                          [](const QStringList& c) { return kPrevendaCru + emCodigos(c) + ")"; }));

        db::ModeloTabela modelo;
        anotar("ordens de serviço, primeira tela",
               medir(
                   pares, direto,
                   [&] {
                       modelo.carregarAosPoucos(os::consultaLista(conexao, os::FiltroLista{}), kBloco);
                       QStringList r;
                       for (int i = 0; i < modelo.rowCount(); ++i)
                           r << modelo.valor(i, QStringLiteral("CODIGO")).toString();
                       return r;
                   },
                   [](const QStringList& c) { return kOrdemCru + emCodigos(c) + ")"; }));
        modelo.limpar();

        const QString numero = QStringLiteral("%1").arg(n / 2, 6, 10, QLatin1Char('0'));
        anotar("orçamento pelo número", medir(
                                            pares, direto,
                                            [&] {
                                                QStringList r;
                                                for (const auto& o : orcamentos::orcamentosPorNumero(conexao, numero))
                                                    r << o.codigo;
                                                return r;
                                            },
                                            [](const QStringList& c) { return kOrcamentoCru + emCodigos(c) + ")"; }));

        anotar("abertura do localizar de orçamentos",
               medir(
                   pares, direto,
                   [&] {
                       orcamentos::LeituraOrcamentos leitura(conexao);
                       QStringList r;
                       for (const auto& o : leitura.proximos(kBloco))
                           r << o.codigo;
                       return r;
                   },
                   [](const QStringList& c) { return kOrcamentoCru + emCodigos(c) + ")"; }));
        conexao.fechar();
    }

    std::printf("\ncrescimento (do menor tamanho ao maior medido; limite 2x, primeira tela <= 50 ms a 100.000):\n");
    for (auto& [lista, v] : medidas) {
        if (v.size() < 2)
            continue;
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const Medida& menor = v.front().second;
        const Medida& maior = v.back().second;
        double a100 = -1;
        for (const auto& [n, m] : v)
            if (n == 100000)
                a100 = m.programa;
        std::printf("%-34s %d -> %d: %.2f -> %.2f ms, %.2fx%s\n", lista.c_str(), v.front().first, v.back().first,
                    menor.programa, maior.programa, menor.programa > 0 ? maior.programa / menor.programa : 0,
                    a100 < 0 ? "" : (a100 <= 50 ? "; a 100.000 dentro de 50 ms" : "; a 100.000 ACIMA de 50 ms"));
    }
    return falhou ? 1 : 0;
}
