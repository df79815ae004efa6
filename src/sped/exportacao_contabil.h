// The accounting export: five fixed-width files for the accounting program
// (third parties, purchase and output invoices, bills, Z reductions), the
// inconsistency log collected while they are built, and its report.
#pragma once

#include "db/conexao.h"
#include "platform/relatorio.h"
#include "sped/geracao_sintegra.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace sped {

extern const QString kArquivoTerceiros;      // "EXP_Terceiros.TXT"
extern const QString kArquivoNotaEntrada;    // "EXP_NotaEntrada.TXT"
extern const QString kArquivoNotaSaida;      // "EXP_NotaSaida.TXT"
extern const QString kArquivoFaturas;        // "EXP_Faturas.TXT"
extern const QString kArquivoReducaoZ;       // "EXP_ReducaoZ.TXT"
extern const QString kPrefixoExportacao;     // "c:\Sormela\"

// One row of the inconsistency log; each text is cut to its report field
// (tabela 40, codigo 6, nome 50, log 250).
struct Inconsistencia {
    QString tabela, codigo, nome, log;
    bool operator==(const Inconsistencia&) const = default;
};

// The log of a run: the screen's coloured lines and the report's rows.
class LogExportacao {
public:
    using Tela = std::function<void(const QString& texto, CorLog cor)>;
    explicit LogExportacao(Tela tela = {}) : tela_(std::move(tela)) {}

    void linha(const QString& texto, CorLog cor) const {
        if (tela_)
            tela_(texto, cor);
    }
    // The red screen line, then the report's row.
    void inconsistencia(const QString& linhaTela, const Inconsistencia& i);
    const std::vector<Inconsistencia>& inconsistencias() const { return linhas_; }
    void limpar() { linhas_.clear(); }

    // Rows done in the current file (the screen's bar; it may let events run there).
    std::function<void(int feitos, int total)> progresso;
    // A file is complete: the screen's lines of it are cleared.
    std::function<void()> limparTela;

private:
    Tela tela_;
    std::vector<Inconsistencia> linhas_;
};

// Each writer: the records of its file for the days inicio to fim (both
// included), in the file's order, as Windows-1252 characters without the line
// end. Inconsistencies go to the log as they are found. Given `saida`, each
// record goes to it as soon as it is made and the list comes back empty: a
// month's records kept whole take more memory than writing them costs.
using SaidaRegistro = std::function<void(const QString& registro)>;
QStringList registrosTerceiros(db::Conexao& conexao, const QDate& inicio, const QDate& fim, LogExportacao& log,
                               const SaidaRegistro& saida = {});
QStringList registrosNotasEntrada(db::Conexao& conexao, const QDate& inicio, const QDate& fim, LogExportacao& log,
                                  const SaidaRegistro& saida = {});
QStringList registrosNotasSaida(db::Conexao& conexao, const QDate& inicio, const QDate& fim, LogExportacao& log,
                                const SaidaRegistro& saida = {});
QStringList registrosFaturas(db::Conexao& conexao, const QDate& inicio, const QDate& fim, LogExportacao& log,
                             const SaidaRegistro& saida = {});
QStringList registrosReducaoZ(db::Conexao& conexao, const QDate& inicio, const QDate& fim, LogExportacao& log,
                              const SaidaRegistro& saida = {});

// The records, each followed by CR LF, in Windows-1252, written to a
// temporary file beside `arquivo` that takes its place once complete. Throws
// core::Erro naming the file when it cannot be written; the previous file
// then stays as it was (also when `produzir` throws).
void gravarArquivoExportacao(const QString& arquivo, const QStringList& registros);
// The same, for records handed one by one to the output `produzir` receives;
// returns how many were written.
qsizetype gravarArquivoExportacao(const QString& arquivo, const std::function<void(const SaidaRegistro&)>& produzir);

// The full name of one file: the trimmed prefix followed by the file name,
// nothing between them, with the Windows drive mapped.
QString caminhoExportacao(const QString& prefixo, const QString& arquivo);

// The period the screen opens with: the whole month before today's.
std::pair<QDate, QDate> mesAnterior(const QDate& hoje);

// What the screen hands the run: its boxes as they stand.
struct OpcoesExportacao {
    QString dataInicial, dataFinal;  // dd/MM/yyyy
    QString prefixo = kPrefixoExportacao;
};

// "LOG DE INCONSISTÊNCIAS NAS EXPORTAÇÕES" over the log's rows, from
// rel\F000193.fr3 or, when the file is missing, the same layout built in.
platform::Modelo layoutInconsistencias();
platform::Documento montarInconsistencias(db::Conexao& conexao, const std::vector<Inconsistencia>& linhas);

enum class FimExportacao {
    Concluida,  // five files written
    Recusada,   // the boxes hold what the run cannot take; nothing written
    Falhou,     // a file or the database failed: the message was shown, later files not written
};

// The run of F2: the five files in order, then the report of the log when it
// has rows (shown through `mostrarRelatorio`, which returns when the preview
// closes), then the log emptied.
FimExportacao exportarContabil(db::Conexao& conexao, const OpcoesExportacao& opcoes, LogExportacao& log,
                               const std::function<void(const platform::Documento&)>& mostrarRelatorio);

}  // namespace sped
