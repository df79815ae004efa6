// The NCM table's list as TfrmNcm opens it, over 15,000 codes read in NCM
// order, and a "LOCALIZAR:" jump to a code near the end; logic only, no
// window. Against the raw reference: the same query fetched straight through
// Firebird's own interface and the code found by comparing the fetched bytes.
// The two alternate pair by pair (the order swapped every pair); the medians,
// their ratio and the 100 ms budget are printed.
//
//   bench_ncm_lista [pairs=30]
#include "cadastros/localizar_fiscal.h"
#include "core/localizar.h"
#include "motor_direto.h"
#include "support/banco_teste.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

constexpr int kCodigos = 15000;
const char* const kConsulta = "select NCM, DESCRICAO, CEST, UNIDADE from NCM order by NCM";

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    conexao.abrir(banco.parametros());
    // eight-digit codes spread over the chapters, inserted out of order
    conexao.executar(QStringLiteral(
                         "execute block as declare i integer = 0; declare n integer; begin "
                         "while (i < %1) do begin n = mod(i * 7919, %1); "
                         "insert into NCM (NCM, DESCRICAO, CEST, UNIDADE, ALIQUOTA) values "
                         "(lpad(1000000 + :n * 6000, 8, '0'), 'MERCADORIA DA POSICAO ' || :n, "
                         "lpad(mod(:n, 9999999), 7, '0'), 'UN', 0); i = i + 1; end end")
                         .arg(kCodigos));
    conexao.confirmar();
    // near the end of the list: n = 14990
    const QString alvo = QStringLiteral("909400");
    const QByteArray alvoBytes = alvo.toLatin1();

    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();
    IAttachment* a = bench::anexarDireto(master, provedor, st, banco.parametros());
    auto cru = [&] {
        std::vector<std::vector<unsigned char>> linhas;
        long achada = -1;
        unsigned deslocamento = 0, tamanho = 0;
        bench::lerTudo(a, st, kConsulta, [&](const unsigned char* m, IMessageMetadata* meta) {
            if (tamanho == 0) {
                deslocamento = meta->getOffset(&st, 0);
                tamanho = meta->getMessageLength(&st);
            }
            // NCM is a VARCHAR: two bytes of length, then the text
            unsigned short n;
            std::memcpy(&n, m + deslocamento, sizeof n);
            if (achada < 0 && n >= alvoBytes.size() &&
                std::memcmp(m + deslocamento + 2, alvoBytes.constData(), alvoBytes.size()) == 0)
                achada = static_cast<long>(linhas.size());
            linhas.emplace_back(m, m + tamanho);
        });
        return achada;
    };

    std::vector<double> programa, referencia;
    int linhas = 0, achadaPrograma = -1;
    long achadaReferencia = -1;
    for (int k = 0; k < pares; ++k) {
        for (int lado = 0; lado < 2; ++lado) {
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            const auto inicio = Relogio::now();
            if (doPrograma) {
                db::ModeloTabela modelo;
                core::abrirLista(conexao, fiscal::listaNcm(), modelo);
                achadaPrograma = core::localizarParcial(modelo, QStringLiteral("NCM"), alvo);
                linhas = modelo.rowCount();
            } else {
                achadaReferencia = cru();
            }
            const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
            (doPrograma ? programa : referencia).push_back(ms);
        }
    }
    a->detach(&st);
    provedor->release();
    st.dispose();
    const double mp = mediana(programa), mr = mediana(referencia);
    std::printf("lista de NCM (%d códigos) e LOCALIZAR \"%s\" (linha %d; referência %ld), %d pares: programa %.2f ms, "
                "referência %.2f ms, razão %.2f; limite 100 ms: %s\n",
                linhas, qPrintable(alvo), achadaPrograma, achadaReferencia, pares, mp, mr, mp / mr,
                mp <= 100 ? "dentro" : "ACIMA");
    return achadaPrograma == achadaReferencia && achadaPrograma >= 0 ? 0 : 1;
}
