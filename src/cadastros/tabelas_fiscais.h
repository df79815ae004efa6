// The CFOP, CST, fiscal document model and fiscal printer tables. Each write is
// committed at once in a short transaction of its own: another workstation
// sees it at once, and nothing else the main connection holds is committed
// with it.
#pragma once

#include "core/erro.h"
#include "db/conexao.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace fiscal {

struct Cst {
    QString codigo;
    QString situacao;  // stored in upper case
};

struct ModeloFiscal {
    QString codigo, modelo, sigla, sintegra, tipoRegistro;
    QString sequenciaNf;  // as typed; empty: none
};

struct ImpressoraFiscal {
    QString serieEmpresa, serieEquipamento;
};

// Without `lido`, inserts a new row; a code already stored is refused
// (core::Erro kCodigoJaCadastrado). With the row as the screen read it,
// changes that row, and one changed or deleted since raises
// core::RegistroAlterado and writes nothing.
void gravarCst(db::Conexao& conexao, const Cst& cst, const Cst* lido);
void excluirCst(db::Conexao& conexao, const QString& codigo);

// As gravarCst.
void gravarModeloFiscal(db::Conexao& conexao, const ModeloFiscal& m, const ModeloFiscal* lido);
extern const QString kCodigoJaCadastrado;  // "%1": the code
void excluirModeloFiscal(db::Conexao& conexao, const QString& codigo);

void gravarImpressoraFiscal(db::Conexao& conexao, const ImpressoraFiscal& e);
void excluirImpressoraFiscal(db::Conexao& conexao, const ImpressoraFiscal& e);

// The connections a CFOP write uses: the main one (its row, committed at once)
// and the user-control one (UCLog), and who acts there.
struct ConexoesFiscais {
    db::Conexao& Conexao;
    db::Conexao& conn;
    int idUC = 0;
};

// A CFOP as the record screen holds it: the numbers as typed, checked and
// converted by the save.
struct Cfop {
    QString cfop, natureza, tipo;
    QString icms, reducaoIcms, margemAgregada;  // percent; empty: none
    QString obs1, obs2, obs3, obs4;
    QString st, classificacaoFiscal, simplificado;
};

// A refused write of these tables: the message, its box title and the field
// to take the focus back ("CFOP", "NATUREZA", "TIPO", ... the column's name).
class RecusaFiscal : public core::Erro {
public:
    RecusaFiscal(const QString& texto, const QString& titulo, const QString& campo = {})
        : core::Erro(texto), titulo_(titulo), campo_(campo) {}
    const QString& titulo() const { return titulo_; }
    const QString& campo() const { return campo_; }

private:
    QString titulo_, campo_;
};

using RecusaCfop = RecusaFiscal;

extern const QString kCfopJaCadastrada;  // "CFOP já Cadastrada! Verifique..."
extern const QString kTipoCfopInvalido;  // "Favor digitar 1,2,3 ou 4!"

bool cfopExiste(db::Conexao& conexao, const QString& cfop);
std::optional<Cfop> lerCfop(db::Conexao& conexao, const QString& cfop);
// The type typed in "Tipo:" is 1, 2, 3 or 4 (an empty one is left to the save).
void conferirTipoCfop(const QString& tipo);
// The checks of a save, in the order the screen asks them: the three required
// fields, the type, then each text against its column's width and each rate
// against being a number. Raises RecusaCfop.
void conferirCfop(const Cfop& c);
// Without `lido`, inserts (an existing code: RecusaCfop kCfopJaCadastrada);
// with the row as the screen read it, changes that row (changed or deleted
// elsewhere since: core::RegistroAlterado). Committed alone, then logged as
// "Incluiu CFOP - " (level 1) or "Alterou CFOP - " (level 2) + nature.
void gravarCfop(const ConexoesFiscais& c, const Cfop& cfop, const Cfop* lido);
// Deletes the row alone and logs "Excluiu CFOP - " + nature (level 3).
void excluirCfop(const ConexoesFiscais& c, const QString& cfop);

extern const QString kAcessoNaoPermitido;  // "Acesso não permitido!"
using Autentica = std::function<bool(const QString& operacao, int nivel)>;

// The deletes of the grid screens: the supervisor's release first ("Excluir
// CST", "Excluir Modelo", level 4; refused: RecusaFiscal kAcessoNaoPermitido
// titled "Erro!", nothing changes), the row deleted alone, then logged as
// "Excluiu CST - " or "Excluiu Modelo Fiscal - " + description (level 3).
void excluirCst(const ConexoesFiscais& c, const QString& codigo, const Autentica& autentica);
void excluirModeloFiscal(const ConexoesFiscais& c, const QString& codigo, const Autentica& autentica);

// The checks of a CST or model save, before anything is written: a code, and
// each text within its column and SEQUENCIANF a whole number (RecusaFiscal
// naming the column).
void conferirCst(const Cst& cst);
void conferirModeloFiscal(const ModeloFiscal& m);

std::vector<Cst> lerCsts(db::Conexao& conexao);                   // by CODIGO
std::vector<ModeloFiscal> lerModelosFiscais(db::Conexao& conexao);  // by CODIGO

// ICMS rates (c000023): one rate column per state, Tocantins in TOC, abroad EX.
extern const QStringList kColunasAliquota;  // AC ... TOC, EX, in the table's order
struct Aliquota {
    QString codigo, tributado;
    QStringList taxas;  // as typed or shown, one per kColunasAliquota; empty: none
};
// The rate column of a state ("TO" -> "TOC"); empty for a state not in the table.
QString colunaAliquota(const QString& uf);
// The issuing company's state (c999999.UF) and its rate column.
QString ufEmitente(db::Conexao& conexao);
// Every row by CODIGO, each rate shown with the decimals it holds.
std::vector<Aliquota> lerAliquotas(db::Conexao& conexao);
// A code within 5, TRIBUTADO within 1, every rate a number (RecusaFiscal
// naming the column); then as gravarCst, committed alone.
void gravarAliquota(db::Conexao& conexao, const Aliquota& a, const Aliquota* lida);
// The release "Excluir aliquota" at level 4 first, as excluirCst; then deleted alone.
void excluirAliquota(db::Conexao& conexao, const QString& codigo, const Autentica& autentica);

}  // namespace fiscal
