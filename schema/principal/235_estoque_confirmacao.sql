-- A posting's movements only note their quantities (032_produtos_saldo.sql).
-- Looking for each movement's balance row while noting it cost a probe per
-- item of a sale for a row the commit updates anyway: the note is now written
-- at once, and the commit, finding no row to update, makes it as a movement
-- outside a posting does.

SET TERM ^ ;

-- Makes a missing balance row, committed at once in a transaction of its own
-- and holding only the opening stock, so that it is there for every desk and
-- two desks that meet on it get the lock conflict of any held row (a
-- duplicate key would not be retried). A code that is no product gets no row
-- (FEITO 0): a leftover row would outlive a rolled-back movement and make a
-- product registered later with that code start at 0 instead of its opening
-- stock. FEITO 1: the row is there now, made here or by another desk.
CREATE OR ALTER PROCEDURE ESTOQUE_SALDO_CRIAR (PRODUTO VARCHAR(10))
RETURNS (FEITO SMALLINT)
AS
DECLARE VARIABLE INICIAL DOUBLE PRECISION;
DECLARE VARIABLE OCUPADO SMALLINT = 0;
BEGIN
  FEITO = 0;
  IF (NOT EXISTS (SELECT 1 FROM c000025 WHERE CODIGO = :PRODUTO)) THEN
  BEGIN
    -- No product as far as this transaction sees; one being registered on
    -- another desk holds its new balance row uncommitted, and touching that
    -- key meets it. Nothing of the probe stays.
    IN AUTONOMOUS TRANSACTION DO
    BEGIN
      INSERT INTO c000100 (CODPRODUTO, ESTOQUE_INICIAL, ENTRADAS, SAIDAS, ESTOQUE_ATUAL)
      VALUES (:PRODUTO, 0, 0, 0, 0);
      DELETE FROM c000100 WHERE CODPRODUTO = :PRODUTO;
      WHEN ANY DO
        OCUPADO = 1;
    END
    IF (OCUPADO = 1) THEN
      EXCEPTION ESTOQUE_SALDO_OCUPADO;
    EXIT;
  END
  INICIAL = COALESCE((SELECT ESTOQUE FROM c000025 WHERE CODIGO = :PRODUTO), 0);
  IN AUTONOMOUS TRANSACTION DO
  BEGIN
    INSERT INTO c000100 (CODPRODUTO, ESTOQUE_INICIAL, ENTRADAS, SAIDAS, ESTOQUE_ATUAL)
    VALUES (:PRODUTO, :INICIAL, 0, 0, :INICIAL);
    WHEN GDSCODE unique_key_violation, GDSCODE no_dup DO
    BEGIN
    END
  END
  FEITO = 1;
END^

-- SINAL 1 adds a movement's signed quantity, -1 takes it back. Entries and
-- exits are kept apart as the stock rebuild counts them (SAIDAS positive).
CREATE OR ALTER PROCEDURE ESTOQUE_MOVIMENTAR (PRODUTO VARCHAR(10), QTDE DOUBLE PRECISION, SINAL INTEGER)
AS
DECLARE VARIABLE FEITO SMALLINT;
BEGIN
  IF (PRODUTO IS NULL OR QTDE IS NULL OR QTDE = 0) THEN
    EXIT;
  -- Noted only where this attachment will fold the notes at its commit: see
  -- ESTOQUE_CONECTAR.
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'ESTOQUE_NA_CONFIRMACAO') IS NOT NULL
      AND RDB$GET_CONTEXT('USER_SESSION', 'ESTOQUE_CONFIRMAR') IS NOT NULL) THEN
  BEGIN
    INSERT INTO ESTOQUE_PENDENTE (CODPRODUTO, ENTRADAS, SAIDAS, ATUAL)
    VALUES (:PRODUTO, :SINAL * IIF(:QTDE > 0, :QTDE, 0), :SINAL * IIF(:QTDE < 0, -:QTDE, 0), :SINAL * :QTDE);
    RDB$SET_CONTEXT('USER_TRANSACTION', 'ESTOQUE_PENDENTE', 1);
    EXIT;
  END
  IF (NOT EXISTS (SELECT 1 FROM c000100 WHERE CODPRODUTO = :PRODUTO)) THEN
  BEGIN
    EXECUTE PROCEDURE ESTOQUE_SALDO_CRIAR :PRODUTO RETURNING_VALUES :FEITO;
    IF (FEITO = 0) THEN
      EXIT;
  END
  UPDATE c000100 SET
    ENTRADAS = COALESCE(ENTRADAS, 0) + :SINAL * IIF(:QTDE > 0, :QTDE, 0),
    SAIDAS = COALESCE(SAIDAS, 0) + :SINAL * IIF(:QTDE < 0, -:QTDE, 0),
    ESTOQUE_ATUAL = COALESCE(ESTOQUE_ATUAL, 0) + :SINAL * :QTDE
  WHERE CODPRODUTO = :PRODUTO;
  -- the row exists but is not committed yet (a product being registered
  -- on another desk): never let the movement pass without its balance
  IF (ROW_COUNT = 0) THEN
    EXCEPTION ESTOQUE_SALDO_OCUPADO;
END^

-- The noted quantities reach the balance rows as the posting commits, one
-- update per product in code order (two commits never take the same rows in
-- opposite orders). A failure keeps the transaction open with nothing of the
-- fold done (the block's savepoint), so the commit can be tried again.
CREATE OR ALTER TRIGGER ESTOQUE_CONFIRMAR
ACTIVE ON TRANSACTION COMMIT POSITION 0
AS
DECLARE VARIABLE PRODUTO VARCHAR(10);
DECLARE VARIABLE E DOUBLE PRECISION;
DECLARE VARIABLE S DOUBLE PRECISION;
DECLARE VARIABLE A DOUBLE PRECISION;
DECLARE VARIABLE FEITO SMALLINT;
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'ESTOQUE_PENDENTE') IS NULL) THEN
    EXIT;
  BEGIN
    FOR SELECT CODPRODUTO, SUM(ENTRADAS), SUM(SAIDAS), SUM(ATUAL) FROM ESTOQUE_PENDENTE
        GROUP BY CODPRODUTO ORDER BY CODPRODUTO INTO :PRODUTO, :E, :S, :A DO
    BEGIN
      UPDATE c000100 SET
        ENTRADAS = COALESCE(ENTRADAS, 0) + :E,
        SAIDAS = COALESCE(SAIDAS, 0) + :S,
        ESTOQUE_ATUAL = COALESCE(ESTOQUE_ATUAL, 0) + :A
      WHERE CODPRODUTO = :PRODUTO;
      IF (ROW_COUNT = 0) THEN
      BEGIN
        EXECUTE PROCEDURE ESTOQUE_SALDO_CRIAR :PRODUTO RETURNING_VALUES :FEITO;
        IF (FEITO = 1) THEN
        BEGIN
          UPDATE c000100 SET
            ENTRADAS = COALESCE(ENTRADAS, 0) + :E,
            SAIDAS = COALESCE(SAIDAS, 0) + :S,
            ESTOQUE_ATUAL = COALESCE(ESTOQUE_ATUAL, 0) + :A
          WHERE CODPRODUTO = :PRODUTO;
          -- not committed yet on another desk: the posting must not pass without it
          IF (ROW_COUNT = 0) THEN
            EXCEPTION ESTOQUE_SALDO_OCUPADO;
        END
      END
    END
    WHEN ANY DO
      EXCEPTION;
  END
END^

SET TERM ; ^
