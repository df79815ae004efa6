// What every report screen shares: the L000003 work row on the report
// connection, the datasets "fxrelatorio" and "fxemitente", a query turned
// into a dataset, the "Editar" command and the text stream of raw prints.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace core {

// The one row of L000003: heading lines, values, a long text and a kind.
struct LinhaRelatorio {
    std::array<QString, 10> LINHA;                  // LINHA1 .. LINHA10 at [0] .. [9]
    std::array<std::optional<Moeda>, 42> VALOR;     // VALOR1 .. VALOR42
    QString TEXTO_GRANDE;
    std::optional<int> TP;
};

// Replaces the work row and commits the report connection, as after every
// post of its dataset.
void gravarLinhaRelatorio(db::Conexao& ConexaoLocal, const LinhaRelatorio& linha);
// Several work rows at once (a report that posts one row per line), in one posting.
void gravarLinhasRelatorio(db::Conexao& ConexaoLocal, const std::vector<LinhaRelatorio>& linhas);

// Every row and column a query returns, under the dataset's name.
platform::Dataset datasetDeConsulta(const QString& nome, db::Consulta& consulta);

platform::Dataset datasetRelatorio(db::Conexao& ConexaoLocal);  // "fxrelatorio"

// The work row as it stands (an empty row when the table has none), for a
// print that changes only some of its columns.
LinhaRelatorio lerLinhaRelatorio(db::Conexao& ConexaoLocal);
// "fxrelatorio" from the row a print has just written, held in memory: another
// workstation saving the shared row meanwhile cannot change what prints.
platform::Dataset datasetRelatorio(const LinhaRelatorio& linha);
platform::Dataset datasetRelatorio(const std::vector<LinhaRelatorio>& linhas);
platform::Dataset datasetEmitente(db::Conexao& Conexao);        // "fxemitente"

// The settings' masks as template variables ("$mascara_valor", "$mascara_qtde").
void definirMascaras(platform::Dados& dados, const QString& mascaraValor, const QString& mascaraQtde);

// The release a supervisor gives for a named operation at a level. Until the
// login and rights module installs it, "Editar" answers that the function is
// not available in this version.
using FuncaoAutentica = std::function<bool(const QString& operacao, int nivel)>;
void definirAutentica(FuncaoAutentica f);
// The release installed, for screens that ask one themselves; empty outside the program.
const FuncaoAutentica& autenticaInstalada();

// "Editar": asks the release "Editar Relatórios" at level 4 ("Acesso não
// permitido!" titled "Erro!" when refused), then opens the template file in
// the text editor: the setting below, else $VISUAL, $EDITOR, the desktop's.
void editarRelatorio(const QString& nomeModelo);
void definirEditorRelatorios(const QString& programa);

// Text for roll and dot-matrix printers: lines in the printers' code page
// ending CR LF; control sequences (ESC/P) go in as bytes untouched.
class TextoImpressora {
public:
    TextoImpressora& linha(const QString& texto = {});
    TextoImpressora& texto(const QString& texto);  // no line end
    TextoImpressora& controle(const QByteArray& bytes);
    const QByteArray& bytes() const { return bytes_; }
    void enviar(const QString& porta) const;  // platform::imprimirBruto

private:
    QByteArray bytes_;
};

}  // namespace core
