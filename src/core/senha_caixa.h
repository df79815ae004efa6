// The cash-desk login's checks over the desks table c000045.
#pragma once

#include "db/conexao.h"

#include <QString>

namespace core {

enum class ResultadoCaixa { Aceito, NaoCadastrado, CaixaGeralFechado, SemSenha, SenhaInvalida };

// The typed code left-padded with "0" to six digits.
QString codigoCaixaDigitado(const QString& texto);

// The one check of a desk's password against its stored form.
bool conferirSenhaCaixa(const QString& armazenada, const QString& digitada);

// "000000" is never a desk; a desk is accepted only while the general desk
// "000099" is open (SITUACAO 1) and the password matches.
ResultadoCaixa verificarCaixa(db::Conexao& conexao, const QString& codigoDigitado, const QString& senha);

// True when the desk exists and is open (SITUACAO 1).
bool caixaAberto(db::Conexao& conexao, const QString& codigo);

}  // namespace core
