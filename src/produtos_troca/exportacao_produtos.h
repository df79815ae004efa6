// The product export: the ticked tables, each into its exchange file, or the
// products and clients the change queue names for a period.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace db {
class Conexao;
}

namespace produtos_troca {

// What a run shows while it works, and how the screen stops it. `cancelado` is
// asked after every record (the screen lets its events run there first).
struct Acompanhamento {
    std::function<void(const QString&)> status;  // the progress group's caption
    std::function<void(const QString&)> item;    // litem
    std::function<void(int)> maximo;
    std::function<void(int)> posicao;
    std::function<bool()> cancelado;
    std::function<void(const QString&)> aviso;   // a message box; the run goes on after it

    void mostrarStatus(const QString& t) const { if (status) status(t); }
    void mostrarItem(const QString& t) const { if (item) item(t); }
    void definirMaximo(int n) const { if (maximo) maximo(n); }
    void definirPosicao(int n) const { if (posicao) posicao(n); }
    bool interromper() const { return cancelado && cancelado(); }
    void avisar(const QString& t) const { if (aviso) aviso(t); }
};

inline const QString kOperacaoConcluida = QStringLiteral("Operação Concluida com Sucesso!");
inline const QString kProcessamentoInterrompido = QStringLiteral("Processamento Interrompido!");

// The options of the page "Geral", in the order the full export takes them.
struct TabelasExportacao {
    bool produtos = true, clientes = false, seriais = false, grade = false, grupos = false, subgrupos = false,
         codigoBarras = false, marcas = false, fornecedores = false;
};

enum class FimExecucao { Concluida, Interrompida };

// Every row of each ticked table into its file in `pasta`. Each file is
// written under a temporary name and takes its place only when complete: an
// interrupted or failed table leaves no file of its own, and the files
// finished before stay. Throws core::Erro naming the file when one cannot be
// written. Reads in a transaction of its own and changes nothing.
FimExecucao exportarTabelas(db::Conexao& conexao, const TabelasExportacao& tabelas, const QString& pasta,
                            const Acompanhamento& acompanhamento);

// The products, then the clients, queued in c000058 from the start of `de`
// to the end of `ate`, as they are now; the client pass does not run after
// an interrupted product pass.
FimExecucao exportarPeriodo(db::Conexao& conexao, const QDate& de, const QDate& ate, const QString& pasta,
                            const Acompanhamento& acompanhamento);

// The destination the export last wrote to in this session ("C:\" before
// any), which the import proposes as its source.
QString ultimaPastaExportacao();

}  // namespace produtos_troca
