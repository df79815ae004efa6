-- The access-control module: logins, profiles, rights on actions and screen controls, logged sessions.

-- UCTypeRec 'U' a login, 'P' a profile; UCPassword holds a salted one-way hash.
-- UCPrivileged 1 holds every right.
CREATE TABLE UCTabUsers (
  UCIdUser       INTEGER NOT NULL,
  UCUserName     VARCHAR(30),
  UCLogin        VARCHAR(30),
  UCPassword     VARCHAR(250),
  UCEmail        VARCHAR(150),
  UCPrivileged   INTEGER,
  UCTypeRec      CHAR(1),
  UCProfile      INTEGER,
  UCKey          VARCHAR(250),
  UCPASSEXPIRED  DATE,
  UCUserExpired  INTEGER,
  UCUserDaysSun  INTEGER,
  UCInative      INTEGER,
  CONSTRAINT PK_UCTABUSERS PRIMARY KEY (UCIdUser)
);

-- One row per action of the main window a login or profile may use.
CREATE TABLE UCTabRights (
  UCIdUser   INTEGER,
  UCModule   VARCHAR(50),
  UCCompName VARCHAR(50),
  UCFormName VARCHAR(50),
  UCKey      VARCHAR(250)
);

-- One row per screen control (form and component name) a login or profile may use.
CREATE TABLE UCTabRightsEX (
  UCIdUser   INTEGER,
  UCModule   VARCHAR(50),
  UCCompName VARCHAR(50),
  UCFormName VARCHAR(50),
  UCKey      VARCHAR(250)
);

CREATE TABLE UCTabUsersLogged (
  UCIdLogon       VARCHAR(38),
  UCIdUser        INTEGER,
  UCApplicationId VARCHAR(250),
  UCMachineName   VARCHAR(250),
  UCData          TIMESTAMP
);
