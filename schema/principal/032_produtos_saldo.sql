-- The stock balance follows the movements inside the database, so that no
-- posting, screen or peer (the point-of-sale program writes movements too)
-- has to remember it. A movement written outside a posting locks its
-- product's balance row until its transaction ends. A posting's movements
-- (the transaction carries ESTOQUE_NA_CONFIRMACAO, set by the posting
-- helper) only note their quantities; the balance rows take them when the
-- transaction commits, in product order, so a row is held for the length of
-- a commit and not from the first item to the commit: eight desks selling
-- the same bread then meet only for an instant, and the helper retries the
-- commit. Until then the posting's own balance rows show the stock before it.
-- Production kinds 11 to 14 are left alone: the production run writes the
-- balance itself.

CREATE EXCEPTION ESTOQUE_SALDO_OCUPADO
  'O saldo deste produto está sendo criado em outro terminal. Tente novamente.';

-- A NaN or an infinity added once would leave the balance unusable for good.
CREATE EXCEPTION ESTOQUE_QTDE_INVALIDA
  'Quantidade inválida no movimento de estoque.';

-- What the transaction's movements owe to the balance, folded at its commit.
CREATE GLOBAL TEMPORARY TABLE ESTOQUE_PENDENTE (
  CODPRODUTO VARCHAR(10) NOT NULL,
  ENTRADAS DOUBLE PRECISION NOT NULL,
  SAIDAS DOUBLE PRECISION NOT NULL,
  ATUAL DOUBLE PRECISION NOT NULL
) ON COMMIT DELETE ROWS;

SET TERM ^ ;

-- SINAL 1 adds a movement's signed quantity, -1 takes it back. Entries and
-- exits are kept apart as the stock rebuild counts them (SAIDAS positive).
-- A missing balance row is made and committed at once, in a transaction of
-- its own, holding only the opening stock: the row is then there for every
-- desk, and two desks that meet on it get the lock conflict of any held row
-- (a duplicate key would not be retried).
-- A code that is no product gets no balance row: a leftover row would outlive
-- a rolled-back movement and make a product registered later with that code
-- start at 0 instead of its opening stock.
CREATE PROCEDURE ESTOQUE_MOVIMENTAR (PRODUTO VARCHAR(10), QTDE DOUBLE PRECISION, SINAL INTEGER)
AS
DECLARE VARIABLE INICIAL DOUBLE PRECISION;
DECLARE VARIABLE OCUPADO SMALLINT = 0;
BEGIN
  IF (PRODUTO IS NULL OR QTDE IS NULL OR QTDE = 0) THEN
    EXIT;
  IF (NOT EXISTS (SELECT 1 FROM c000100 WHERE CODPRODUTO = :PRODUTO)) THEN
  BEGIN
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
  END
  -- Noted only where this attachment will fold the notes at its commit: see
  -- ESTOQUE_CONECTAR below.
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'ESTOQUE_NA_CONFIRMACAO') IS NOT NULL
      AND RDB$GET_CONTEXT('USER_SESSION', 'ESTOQUE_CONFIRMAR') IS NOT NULL) THEN
  BEGIN
    INSERT INTO ESTOQUE_PENDENTE (CODPRODUTO, ENTRADAS, SAIDAS, ATUAL)
    VALUES (:PRODUTO, :SINAL * IIF(:QTDE > 0, :QTDE, 0), :SINAL * IIF(:QTDE < 0, -:QTDE, 0), :SINAL * :QTDE);
    RDB$SET_CONTEXT('USER_TRANSACTION', 'ESTOQUE_PENDENTE', 1);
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

CREATE TRIGGER C000032_SALDO FOR c000032
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
DECLARE VARIABLE VELHO SMALLINT = 0;
DECLARE VARIABLE NOVO SMALLINT = 0;
BEGIN
  -- NaN is the one value unequal to itself
  IF (NOT DELETING AND (NEW.QTDE <> NEW.QTDE OR ABS(NEW.QTDE) > 1.0e308
      OR NEW.MOVIMENTO_ESTOQUE <> NEW.MOVIMENTO_ESTOQUE OR ABS(NEW.MOVIMENTO_ESTOQUE) > 1.0e308)) THEN
    EXCEPTION ESTOQUE_QTDE_INVALIDA;
  IF (NOT INSERTING) THEN
    VELHO = IIF(COALESCE(OLD.MOVIMENTO, 0) BETWEEN 11 AND 14, 0, 1);
  IF (NOT DELETING) THEN
    NOVO = IIF(COALESCE(NEW.MOVIMENTO, 0) BETWEEN 11 AND 14, 0, 1);
  -- an update that leaves the stock effect as it was touches no balance row
  IF (UPDATING AND VELHO = NOVO AND OLD.CODPRODUTO IS NOT DISTINCT FROM NEW.CODPRODUTO
      AND OLD.MOVIMENTO_ESTOQUE IS NOT DISTINCT FROM NEW.MOVIMENTO_ESTOQUE) THEN
    EXIT;
  IF (VELHO = 1) THEN
    EXECUTE PROCEDURE ESTOQUE_MOVIMENTAR OLD.CODPRODUTO, OLD.MOVIMENTO_ESTOQUE, -1;
  IF (NOVO = 1) THEN
    EXECUTE PROCEDURE ESTOQUE_MOVIMENTAR NEW.CODPRODUTO, NEW.MOVIMENTO_ESTOQUE, 1;
END^

-- The noted quantities reach the balance rows as the posting commits, one
-- update per product in code order (two commits never take the same rows in
-- opposite orders). A failure keeps the transaction open with nothing of the
-- fold done (the block's savepoint), so the commit can be tried again.
CREATE TRIGGER ESTOQUE_CONFIRMAR
ACTIVE ON TRANSACTION COMMIT POSITION 0
AS
DECLARE VARIABLE PRODUTO VARCHAR(10);
DECLARE VARIABLE E DOUBLE PRECISION;
DECLARE VARIABLE S DOUBLE PRECISION;
DECLARE VARIABLE A DOUBLE PRECISION;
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
      -- deleted with its product meanwhile: the posting must not pass without it
      IF (ROW_COUNT = 0) THEN
        EXCEPTION ESTOQUE_SALDO_OCUPADO;
    END
    WHEN ANY DO
      EXCEPTION;
  END
END^

-- An attachment takes the database triggers as they are when it connects: one
-- that connected before the commit trigger above was added to a live database
-- would not run it, and a posting's notes would vanish at its commit. The
-- connect trigger, added with it, marks the attachments that run it; the others
-- keep writing the balance at once.
CREATE TRIGGER ESTOQUE_CONECTAR
ACTIVE ON CONNECT POSITION 0
AS
BEGIN
  RDB$SET_CONTEXT('USER_SESSION', 'ESTOQUE_CONFIRMAR', 1);
END^

-- A new product starts its balance at the opening stock typed on it, also over
-- a row a code without product left behind in an older database.
CREATE TRIGGER C000025_SALDO_INCLUI FOR c000025
ACTIVE AFTER INSERT POSITION 0
AS
BEGIN
  UPDATE OR INSERT INTO c000100 (CODPRODUTO, ESTOQUE_INICIAL, ENTRADAS, SAIDAS, ESTOQUE_ATUAL)
  VALUES (NEW.CODIGO, COALESCE(NEW.ESTOQUE, 0), 0, 0, COALESCE(NEW.ESTOQUE, 0))
  MATCHING (CODPRODUTO);
END^

CREATE TRIGGER C000025_SALDO_EXCLUI FOR c000025
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  DELETE FROM c000100 WHERE CODPRODUTO = OLD.CODIGO;
END^

SET TERM ; ^
