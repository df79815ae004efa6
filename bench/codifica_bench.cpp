// Record-code draws next to the bare statement they rest on: one prepared
// update-and-return of the counter, run straight through the engine's
// interface in a transaction of its own, committed, as the auto-commit
// connection does. The two alternate draw by draw on the same database, so a
// busy moment of the machine weighs on both; medians are printed, with the
// database's forced writes off and on. speed = direct time / draw time.
#include "core/codigos.h"
#include "motor_direto.h"
#include "support/banco_teste.h"

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

// The reference: the statement prepared once on an attachment of its own.
class Direto {
public:
    explicit Direto(const db::Parametros& p)
        : master_(fb_get_master_interface()), st_(master_->getStatus()), prov_(master_->getDispatcher()) {
        att_ = bench::anexarDireto(master_, prov_, st_, p);
        IXpbBuilder* tpb = master_->getUtilInterface()->getXpbBuilder(&st_, IXpbBuilder::TPB, nullptr, 0);
        for (int tag : {isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait})
            tpb->insertTag(&st_, static_cast<unsigned char>(tag));
        tpb_.assign(tpb->getBuffer(&st_), tpb->getBuffer(&st_) + tpb->getBufferLength(&st_));
        tpb->dispose();
        ITransaction* t = iniciar();
        stmt_ = att_->prepare(&st_, t, 0,
                              "update c000000 set SEQUENCIA = SEQUENCIA + 1 where CODIGO = ? returning old.SEQUENCIA",
                              SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        t->commit(&st_);
        entrada_ = stmt_->getInputMetadata(&st_);
        saida_ = stmt_->getOutputMetadata(&st_);
        bufEntrada_.assign(entrada_->getMessageLength(&st_), 0);
        bufSaida_.assign(saida_->getMessageLength(&st_), 0);
        capacidade_ = entrada_->getLength(&st_, 0);
        deslocEntrada_ = entrada_->getOffset(&st_, 0);
        nuloEntrada_ = entrada_->getNullOffset(&st_, 0);
        deslocSaida_ = saida_->getOffset(&st_, 0);
    }
    ~Direto() {
        entrada_->release();
        saida_->release();
        stmt_->free(&st_);
        att_->detach(&st_);
        prov_->release();
        st_.dispose();
    }
    // the statement's own message: a VARCHAR code in, the counter (an INTEGER) out
    ISC_LONG sortear(const char* codigo) {
        const auto n = static_cast<unsigned short>(std::min<size_t>(std::strlen(codigo), capacidade_));
        std::memcpy(bufEntrada_.data() + deslocEntrada_, &n, sizeof n);
        std::memcpy(bufEntrada_.data() + deslocEntrada_ + sizeof n, codigo, n);
        std::memset(bufEntrada_.data() + nuloEntrada_, 0, sizeof(short));
        ITransaction* t = iniciar();
        stmt_->execute(&st_, t, entrada_, bufEntrada_.data(), saida_, bufSaida_.data());
        t->commit(&st_);
        ISC_LONG seq = 0;
        std::memcpy(&seq, bufSaida_.data() + deslocSaida_, sizeof seq);
        return seq;
    }

private:
    ITransaction* iniciar() { return att_->startTransaction(&st_, static_cast<unsigned>(tpb_.size()), tpb_.data()); }
    IMaster* master_;
    ThrowStatusWrapper st_;
    IProvider* prov_;
    IAttachment* att_ = nullptr;
    IStatement* stmt_ = nullptr;
    std::vector<unsigned char> tpb_;
    IMessageMetadata* entrada_ = nullptr;
    IMessageMetadata* saida_ = nullptr;
    std::vector<unsigned char> bufEntrada_, bufSaida_;
    unsigned capacidade_ = 0, deslocEntrada_ = 0, nuloEntrada_ = 0, deslocSaida_ = 0;
};

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void CodificaAlternadoComDireto(benchmark::State& state) {
    teste::BancoTeste banco;
    bench::definirEscritaForcada(banco.parametros(), state.range(0) != 0);
    db::Conexao econexao2{db::Modo::AutoCommit};
    econexao2.abrir(banco.parametros());
    Direto direto(banco.parametros());
    std::vector<double> sorteio, referencia;
    for (auto _ : state) {
        const auto a = Relogio::now();
        benchmark::DoNotOptimize(core::codifica(econexao2, QStringLiteral("000032")));
        const auto b = Relogio::now();
        benchmark::DoNotOptimize(direto.sortear("000004"));
        const auto c = Relogio::now();
        sorteio.push_back(std::chrono::duration<double, std::micro>(b - a).count());
        referencia.push_back(std::chrono::duration<double, std::micro>(c - b).count());
    }
    const double ms = mediana(sorteio), mr = mediana(referencia);
    state.counters["codifica_us"] = ms;
    state.counters["direto_us"] = mr;
    state.counters["speed"] = ms > 0 ? mr / ms : 0;
    state.SetLabel(state.range(0) ? "forced writes on" : "forced writes off");
}
BENCHMARK(CodificaAlternadoComDireto)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);

}  // namespace
